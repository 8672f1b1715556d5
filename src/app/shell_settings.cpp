// The one instance of the shell settings block.
#include "app/shell_settings.h"

ShellSettings shell;

void showMessage(const char *text, int32_t frames) {
    shell.messageText = text ? text : "";
    ++shell.messageSerial;
    shell.messageTimer.store(frames);
}

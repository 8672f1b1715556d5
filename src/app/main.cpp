// Program entry: parses the command line and runs the window or one of the batch commands.
int main() { return 0; }

// Numbered output files: ScreenShot_0000.bmp, VideoCapture_0001.avi, ... in one folder.
#pragma once

#include <string>

// The smallest n from 0 up for which "<folder>/<stem>_<n>.<extension>" does not exist, with n
// zero-padded to at least four digits (ScreenShot_10000.bmp follows ScreenShot_9999.bmp).
// An empty folder means the working directory. Empty when every number up to a million is
// taken, so a folder that cannot be listed never makes us loop for ever.
std::string nextSeriesName(const std::string &folder, const char *stem, const char *extension);

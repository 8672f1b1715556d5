// --gallery DIR OUT: a picture of every level in a folder tree (zip archives' members too) and
// one HTML page that shows them in a grid with what --info counts, for browsing a collection.
#pragma once

// Parses DIR and OUT after argv[first] ("--gallery") and runs the command. OUT is an .html page
// (its pictures go into a folder beside it) or a folder (which gets index.html). Returns the exit
// code: 0 when the page was written, whatever the levels held; 1 when DIR or OUT cannot be used;
// 2 on bad usage.
int runGalleryCommand(int argc, char **argv, int first, bool verbose);

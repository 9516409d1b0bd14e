// The main program ZvrWin.
#include "mainwindow/ZvrWin.h"

int main(int argc, char** argv) { return ZvrWinMain(argc, argv); }

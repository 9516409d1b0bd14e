#pragma once
// The pictures beside the program: "Skin.bmp" (the skinned background) and
// "AppTitle.jpg" (the title picture); empty when missing or unreadable.
#include <QImage>

extern QImage SkinPicture;
extern QImage AppTitlePicture;

// Loads both from ExeDir; called once at start, after InitProgramFolders.
void LoadProgramPictures();

// A picture beside the program by file name; empty when missing or unreadable.
QImage LoadProgramPicture(const char* name);

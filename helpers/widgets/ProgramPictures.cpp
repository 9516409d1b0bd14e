/*
 * Loads the program's two pictures from its folder into shared globals; a picture that fails to
 * load becomes a null image.
 */
#include "helpers/widgets/ProgramPictures.h"

#include "helpers/ZVRFolders.h"

#include <QString>

QImage SkinPicture;
QImage AppTitlePicture;

QImage LoadProgramPicture(const char* name) {
    QImage picture;
    if (!picture.load(QString::fromStdString(ProgramDir() + name)))
        return QImage();
    return picture;
}

void LoadProgramPictures() {
    SkinPicture = LoadProgramPicture("Skin.bmp");
    AppTitlePicture = LoadProgramPicture("AppTitle.jpg");
}

#include "helpers/widgets/ProgramPictures.h"

#include "helpers/ZVRFolders.h"

#include <QString>

QImage SkinPicture;
QImage AppTitlePicture;

namespace {

QImage LoadPicture(const char* name) {
    QImage picture;
    if (!picture.load(QString::fromStdString(ProgramDir() + name)))
        return QImage();
    return picture;
}

} // namespace

void LoadProgramPictures() {
    SkinPicture = LoadPicture("Skin.bmp");
    AppTitlePicture = LoadPicture("AppTitle.jpg");
}

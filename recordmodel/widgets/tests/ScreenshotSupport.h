#pragma once
// Renders a widget to a PNG under the build folder's screenshots/ (looked
// at by people, not compared pixel by pixel).
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <string>

inline std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(ZVR_BIN_DIR).parent_path() / "screenshots";
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / (name + ".png");
    widget.grab().save(QString::fromStdString(file.string()), "PNG");
    return file;
}

// The picture holds more than one colour (something was drawn).
inline bool HasContent(const std::filesystem::path& file) {
    QImage image(QString::fromStdString(file.string()));
    if (image.isNull())
        return false;
    QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

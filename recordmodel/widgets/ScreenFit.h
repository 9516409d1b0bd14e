#pragma once
// Every top-level window of a program fits the screen it opens on: its frame
// (title bar and borders) lies inside the screen's available geometry, the
// part that the desktop's panels leave free. A window keeps its own size and
// position where they fit; a larger one is made as large as the room allows
// (its content scrolls) and centred, one that lies partly off the room is
// moved into it.
//
// InstallScreenFit() fits each window as it shows, and once more when the
// window manager has framed it and its real frame is known; a form does
// nothing of its own for it.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of `client` geometry (its frame `frame` around it, its
// client no smaller than `minimum`) goes within `available`: the client
// geometry that fits.
QRect FittedClientGeometry(const QRect& available, const QMargins& frame, const QRect& client,
                           const QSize& minimum);

// Fits `window` (a top-level widget) to its screen now, with its frame as
// known or as the last framed window had it.
void FitToScreen(QWidget& window);

// Fits every top-level window of the application as it shows; once.
void InstallScreenFit();

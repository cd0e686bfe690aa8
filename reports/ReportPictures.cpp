/*
 * Checks and decodes picture files, then fits them into a report's image control or a window's
 * label. Both LoadPictureToFit functions hide the control, call readPicture and show the control
 * again unless the file is missing, in which case they warn and return early. The report control
 * does its own scaling, while for a label the size and position are worked out here.
 * LoadCompanyLogo only finds the logo file and hands it to the report version.
 */
#include "reports/ReportPictures.h"

#include "core/core.h"

#include "platform/forms/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <cmath>

namespace {

enum class PictureRead { Loaded, Missing, Unreadable };

// Pictures of more pixels than this are refused before they are decoded.
constexpr qint64 MaxPicturePixels = 40'000'000;

// The path comes from the shared database: only a local file of a sensible size is read, through a reader
// that refuses oversized images.
PictureRead readPicture(const QString& path, QImage& picture)
{
    picture = QImage();
    const QUrl asUrl(path);
    // A scheme of one letter is a Windows drive, as in C:/logo.gif, so only longer ones such as
    // http mark the path as a web address.
    const bool hasScheme = asUrl.isValid() && asUrl.scheme().size() > 1;
    const QFileInfo info(path);
    if (hasScheme || !info.isAbsolute()) return info.exists() ? PictureRead::Unreadable : PictureRead::Missing;
    if (!info.exists()) return PictureRead::Missing;
    if (!info.isFile() || !info.isReadable() || info.size() > MaxPictureFileBytes) return PictureRead::Unreadable;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // The size is asked for before the pixels are read, and a format that cannot tell it is
    // refused. Widening to qint64 keeps the product from overflowing: 50,000 by 50,000 is 2.5
    // billion, more than an int holds.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels) return PictureRead::Unreadable;
    if (!reader.read(&picture)) {
        // With any result but Loaded the caller gets a null image.
        picture = QImage();
        return PictureRead::Unreadable;
    }
    return PictureRead::Loaded;
}

void warnMissing()
{
    vb::MsgBox(QStringLiteral("Image was not found at the specified location.  The file may ") +
                   QStringLiteral("have been renamed or moved.  Please select a new file name."),
               vb::vbExclamation | vb::vbOKOnly, gstrMsgTitle);
}

// Whole twips, halves to the even neighbour.
long wholeTwips(double value) { return std::lrint(value); }

int px(double twips) { return int(std::lround(twips / vb::TwipsPerPixel)); }

} // namespace

void LoadPictureToFit(const QString& path, ReportImageControl& control, short alignment, long boxHeight,
                      long boxWidth)
{
    Q_UNUSED(boxHeight);
    Q_UNUSED(boxWidth);
    // The control fits the picture into its own rectangle; the box only matters for plain controls.
    control.setSizeMode(2);
    control.setVisible(false);
    if (!path.isEmpty()) {
        QImage picture;
        if (readPicture(path, picture) == PictureRead::Missing) {
            warnMissing();
            return;
        }
        control.setSizeMode(2);
        // For an unreadable file the image is null here, which blanks the control.
        control.setPicture(picture);
        control.setPictureAlignment(alignment);
    }
    control.setVisible(true);
}

void LoadPictureToFit(const QString& path, QLabel& control, short alignment, long boxHeight, long boxWidth)
{
    control.setVisible(false);
    // The label's position is the box's top-left corner, so it is read before the label is resized
    // and moved.
    const long boxTop = wholeTwips(vb::PixelsToTwips(control.y()));
    const long boxLeft = wholeTwips(vb::PixelsToTwips(control.x()));
    if (!path.isEmpty()) {
        QImage picture;
        const PictureRead read = readPicture(path, picture);
        if (read == PictureRead::Missing) {
            warnMissing();
            return;
        }
        control.setScaledContents(false);
        if (read == PictureRead::Unreadable || picture.isNull()) {
            control.clear();
        } else if (boxWidth > 0 && boxHeight > 0) {
            control.setPixmap(QPixmap::fromImage(picture));
            // The picture's own size in twips gives its shape.
            const double ratio = double(picture.height()) / double(picture.width());
            // Ratios are height over width. In a box 3000 wide and 2000 high (0.67), a square
            // picture (1.0) is too tall and becomes 2000 by 2000; one four times as wide as high
            // (0.25) keeps the width 3000 and gets the height 750.
            const double boxRatio = double(boxHeight) / double(boxWidth);
            double height = boxHeight, width = boxWidth;
            if (ratio > boxRatio) width = boxHeight / ratio;
            else if (ratio < boxRatio) height = boxWidth * ratio;
            control.resize(px(width), px(height));
            control.setScaledContents(true);
            // The size is read back from the label because resize rounded it to whole pixels; the
            // alignment then uses the space really taken.
            const double h = vb::PixelsToTwips(control.height());
            const double w = vb::PixelsToTwips(control.width());
            double top = boxTop, left = boxLeft;
            if (alignment == 1) {
                top = boxTop + (boxHeight - h);
                left = boxLeft + (boxWidth - w);
            } else if (alignment == 2) {
                top = boxTop + (boxHeight - h) / 2.0;
                left = boxLeft + (boxWidth - w) / 2.0;
            }
            control.move(px(left), px(top));
        } else {
            // A box without size cannot hold the picture.
            control.clear();
        }
        control.update();
    }
    control.setVisible(true);
}

void LoadCompanyLogo(ReportImageControl& control, short alignment)
{
    const QDir folder(gstrAppDir);
    const QStringList files = folder.entryList(QDir::Files);
    for (const char* extension : {".GIF", ".BMP", ".JPG"}) {
        const QString wanted = QStringLiteral("CompanyLogo") + QLatin1String(extension);
        for (const QString& file : files) {
            if (file.compare(wanted, Qt::CaseInsensitive) != 0) continue;
            LoadPictureToFit(folder.filePath(file), control, alignment, wholeTwips(control.height()),
                             wholeTwips(control.width()));
            return;
        }
    }
}

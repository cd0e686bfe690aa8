#pragma once
// Putting a picture file into an image control: the company logo of the report headers, and any picture fitted
// into a box. Two kinds of control take pictures: a report layout's image control, which fits and aligns the
// picture itself, and a plain label on a window, which is sized and placed here keeping the proportions.
#include <QImage>
#include <QString>

class QLabel;

// A report layout's image control as the picture routines use it. Lengths are twips.
class ReportImageControl {
public:
    virtual ~ReportImageControl() = default;
    // 2: the picture is fitted into the control's rectangle keeping its proportions.
    virtual void setSizeMode(int mode) = 0;
    // A null image leaves the control blank.
    virtual void setPicture(const QImage& picture) = 0;
    // 0 top-left, 2 centred.
    virtual void setPictureAlignment(int alignment) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual double top() const = 0;
    virtual double left() const = 0;
    virtual double height() const = 0;
    virtual double width() const = 0;
};

// Files larger than this are not read as pictures.
constexpr qint64 MaxPictureFileBytes = 32 * 1024 * 1024;

// Loads the program folder's CompanyLogo.GIF, else .BMP, else .JPG (any letter case) into the control, fitted
// into the control's own size. Without a logo file the control is left exactly as it is.
void LoadCompanyLogo(ReportImageControl& control, short alignment);

// Loads the picture file into the control. An empty path loads nothing; a file that does not exist is reported
// once in a warning and leaves the control hidden; a file that is no readable local picture of a sensible size
// leaves the control shown and blank. Never raises.
void LoadPictureToFit(const QString& path, ReportImageControl& control, short alignment, long boxHeight,
                      long boxWidth);
// The same for a plain label, sized to fit the box (the label's own position and the given height and width in
// twips) keeping the picture's proportions, and placed in it by the alignment: 0 top-left, 1 bottom-right,
// 2 centred; any other code leaves it at the box's top-left corner.
void LoadPictureToFit(const QString& path, QLabel& control, short alignment, long boxHeight, long boxWidth);

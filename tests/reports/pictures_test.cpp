/*
 * Checks how pictures are fitted into plain labels and report image controls, what happens with
 * missing or unreadable files, and which company logo is picked. The fixture writes its picture
 * files into the program folder under the names and formats a test needs. Labels are measured
 * after loading and their pixels converted to twips, while RecordedImage notes the setter calls as
 * text, so that their order can be compared as well as their outcome.
 */
#include "ReportsFixture.h"

#include "reports/ReportPictures.h"

#include "core/core.h"

#include "platform/forms/Services.h"

#include <QFile>
#include <QImage>
#include <QLabel>

namespace reports_test {
namespace {

// A report image control that records what the routines set.
class RecordedImage : public ReportImageControl {
public:
    void setSizeMode(int mode) override { calls << QStringLiteral("size %1").arg(mode); }
    void setPicture(const QImage& p) override
    {
        picture = p;
        // A null image is logged as "blank". Any other is logged with its size, which lets a test
        // tell which file was loaded.
        calls << (p.isNull() ? QStringLiteral("blank") : QStringLiteral("picture %1x%2").arg(p.width()).arg(p.height()));
    }
    void setPictureAlignment(int a) override { calls << QStringLiteral("align %1").arg(a); }
    void setVisible(bool v) override
    {
        visible = v;
        calls << (v ? QStringLiteral("show") : QStringLiteral("hide"));
    }
    // A fixed box at the origin. Its 735 by 2520 is also what the tests pass as the height and
    // width to fit into.
    double top() const override { return 0; }
    double left() const override { return 0; }
    double height() const override { return 735; }
    double width() const override { return 2520; }
    QStringList calls;
    QImage picture;
    // Starts as shown, so a control that no routine touches counts as visible.
    bool visible = true;
};

class ReportPictures : public ReportsTest {
protected:
    // The format is separate from the name's suffix, so a file can be given content that its name
    // does not announce. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    QString picture(const QString& name, int width, int height, const char* format = "PNG")
    {
        const QString path = gstrAppDir + name;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
    // The file is closed when f goes out of scope on return, so the caller can open or resize it
    // at once.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(gstrAppDir + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

TEST_F(ReportPictures, APlainControlIsFittedIntoItsBoxKeepingTheProportions)
{
    // A 400x100 picture in the box 2000 wide and 1000 high is limited by its width: 2000 by 500.
    // Alignment 0 leaves it at top 3000, 1 moves it to the far end at 3500, and 2 centres it at
    // 3000 + (1000 - 500) / 2 = 3250. A square picture is limited by the height and moves sideways
    // in the same way: left 1500, 2500 or 2000. An unknown alignment such as 7 acts like 0.
    struct Case {
        int pictureWidth, pictureHeight;
        short alignment;
        int width, height, left, top; // twips, within a pixel
    };
    // Box at left 1500, top 3000 twips; 1000 high and 2000 wide.
    const Case cases[] = {
        {300, 300, 0, 1000, 1000, 1500, 3000}, {300, 300, 1, 1000, 1000, 2500, 3000},
        {300, 300, 2, 1000, 1000, 2000, 3000}, {400, 100, 2, 2000, 500, 1500, 3250},
        {400, 100, 0, 2000, 500, 1500, 3000},  {400, 100, 1, 2000, 500, 1500, 3500},
        {200, 100, 2, 2000, 1000, 1500, 3000}, {300, 300, 7, 1000, 1000, 1500, 3000},
    };
    QLabel host;
    for (const Case& c : cases) {
        QLabel label(&host);
        // At 15 twips to the pixel this is the box's corner, left 1500 and top 3000.
        label.move(100, 200);
        const QString path = picture(QStringLiteral("p%1x%2.png").arg(c.pictureWidth).arg(c.pictureHeight),
                                     c.pictureWidth, c.pictureHeight);
        LoadPictureToFit(path, label, c.alignment, 1000, 2000);
        // Labels lie on whole pixels, and 1000 twips are 66.67 of them, so a difference of one
        // pixel, 15 twips, is allowed.
        const auto near = [](int pixels, int twips) { return std::abs(vb::PixelsToTwips(pixels) - twips) <= 15; };
        EXPECT_TRUE(near(label.width(), c.width)) << c.pictureWidth << "x" << c.pictureHeight << " w " << label.width();
        EXPECT_TRUE(near(label.height(), c.height)) << c.pictureWidth << "x" << c.pictureHeight << " h " << label.height();
        EXPECT_TRUE(near(label.x(), c.left)) << c.alignment << " x " << label.x();
        EXPECT_TRUE(near(label.y(), c.top)) << c.alignment << " y " << label.y();
        // isHidden() gives the label's own state. isVisible() would be false in any case, because
        // the host is not shown.
        EXPECT_FALSE(label.isHidden());
        EXPECT_TRUE(label.hasScaledContents());
    }
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

TEST_F(ReportPictures, MissingEmptyAndBadPicturesOnBothKindsOfControl)
{
    const QString missing = gstrAppDir + QStringLiteral("gone.jpg");
    const QString garbage = file(QStringLiteral("garbage.jpg"), QByteArray("not a picture at all"));
    const QString huge = file(QStringLiteral("huge.png"), QByteArray());
    // One byte over the limit, without writing that much data.
    QFile(huge).resize(MaxPictureFileBytes + 1);
    // A path where nothing is found brings the message and hides the control. A path that exists
    // but holds no usable picture, a folder included, leaves the control shown and blank without a
    // message. An empty path gives no message either, and a relative path counts as not found.
    struct Case {
        QString path;
        bool warned;
        bool shown;
    };
    const Case cases[] = {{missing, true, false},
                          {QString(), false, true},
                          {garbage, false, true},
                          {huge, false, true},
                          {QStringLiteral("relative/picture.png"), true, false},
                          {gstrAppDir, false, true}};
    for (const Case& c : cases) {
        services.messages.shown.clear();
        QLabel label;
        // The label starts with a picture, so finding it blank later proves that the routine
        // cleared it.
        label.setPixmap(QPixmap(8, 8));
        LoadPictureToFit(c.path, label, 2, 1000, 2000);
        EXPECT_EQ(services.messages.shown.size(), c.warned ? 1 : 0) << c.path.toStdString();
        EXPECT_EQ(!label.isHidden(), c.shown) << c.path.toStdString();
        if (!c.path.isEmpty() && c.shown) EXPECT_TRUE(label.pixmap().isNull()) << "left blank: " << c.path.toStdString();

        RecordedImage image;
        LoadPictureToFit(c.path, image, 2, 735, 2520);
        EXPECT_EQ(image.visible, c.shown) << c.path.toStdString();
        EXPECT_TRUE(image.picture.isNull());
        // The size mode is set first, whether or not a picture can be loaded afterwards.
        EXPECT_EQ(image.calls.first(), QStringLiteral("size 2"));
    }
    services.messages.shown.clear();
    RecordedImage image;
    LoadPictureToFit(missing, image, 0, 735, 2520);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].prompt,
              QStringLiteral("Image was not found at the specified location.  The file may have been renamed or moved.  "
                             "Please select a new file name."));
    EXPECT_EQ(services.messages.shown[0].style, vb::vbExclamation);
}

TEST_F(ReportPictures, TheCompanyLogoIsTheFirstOfGifBmpAndJpgInTheProgramFolder)
{
    RecordedImage untouched;
    LoadCompanyLogo(untouched, 0);
    EXPECT_TRUE(untouched.calls.isEmpty()) << "no logo: the control stays as designed";

    // The lower-case name differs from the spelling used for the other two, so the search has to
    // ignore case.
    picture(QStringLiteral("companylogo.bmp"), 30, 10, "BMP");
    RecordedImage bmp;
    LoadCompanyLogo(bmp, 0);
    // The control is hidden before loading begins and shown as the last step, after the picture
    // and its alignment are set.
    EXPECT_EQ(bmp.calls, (QStringList{"size 2", "hide", "size 2", "picture 30x10", "align 0", "show"}));

    // A GIF beats the others; its content decides how it is read.
    picture(QStringLiteral("CompanyLogo.JPG"), 20, 20, "JPG");
    // PNG data under a GIF name. The three logos differ in size, 30x10, 20x20 and 40x10, so
    // "picture 40x10" shows that this one won while the other two were present.
    picture(QStringLiteral("CompanyLogo.GIF"), 40, 10, "PNG");
    RecordedImage gif;
    LoadCompanyLogo(gif, 0);
    EXPECT_TRUE(gif.calls.contains(QStringLiteral("picture 40x10"))) << gif.calls.join(u',').toStdString();
    EXPECT_TRUE(services.messages.shown.isEmpty());
}

} // namespace
} // namespace reports_test

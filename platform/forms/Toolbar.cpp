/*
 * Keeps a numbered list of toolbar actions and draws their icons from a shared image list. What
 * belongs to a button is stored on its QAction as dynamic properties, which the static getters
 * read back. A new button or a change in the image list reapplies the icons by picture number; a
 * new button or a change of visibility works out again which separators show. Deleted actions drop
 * out of the numbering, so the buttons after them move down.
 */
#include "platform/forms/Toolbar.h"

#include <QAction>

namespace vb {

namespace {
constexpr char kKey[] = "vbKey";
constexpr char kStyle[] = "vbStyle";
constexpr char kImage[] = "vbImage";
constexpr char kDescription[] = "vbDescription";
} // namespace

int ImageList::add(const QIcon& picture)
{
    m_images.append(picture);
    emit changed();
    return count();
}

QIcon ImageList::image(int number) const
{
    return number >= 1 && number <= count() ? m_images[number - 1] : QIcon();
}

void ImageList::clear()
{
    m_images.clear();
    emit changed();
}

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolBar::actionTriggered, this, [this](QAction* action) {
        // The signal also comes for actions put on the bar without addButton; those are not passed
        // on.
        if (!action->isSeparator() && m_buttons.contains(QPointer<QAction>(action))) emit buttonClick(action);
    });
}

QAction* Toolbar::addButton(const QString& key, int style, int image)
{
    QAction* button = nullptr;
    if (style == tbrSeparator) {
        // A separator's visibleChanged stays unconnected, because tidySeparators changes it and
        // would call itself again.
        button = addSeparator();
    } else {
        button = new QAction(key, this);
        addAction(button);
        // Hiding buttons must not leave separators side by side.
        connect(button, &QAction::visibleChanged, this, &Toolbar::tidySeparators);
    }
    button->setProperty(kKey, key);
    button->setProperty(kStyle, style);
    button->setProperty(kImage, image);
    // The properties and the list entry come before the two calls below, which work from them.
    m_buttons.append(button);
    applyImages();
    tidySeparators();
    return button;
}

void Toolbar::tidySeparators()
{
    // A separator shows only where it parts two groups of visible buttons.
    QAction* pending = nullptr;
    bool buttonBefore = false;
    for (QAction* b : buttons()) {
        if (b->isSeparator()) {
            // Hidden first, and shown again only when a visible button follows. In A | | B the
            // second separator replaces the first as pending, so it alone shows; in A | B with B
            // hidden, none does.
            b->setVisible(false);
            if (buttonBefore) pending = b;
            continue;
        }
        if (!b->isVisible()) continue;
        if (pending) pending->setVisible(true);
        pending = nullptr;
        buttonBefore = true;
    }
}

int Toolbar::buttonCount() const { return int(buttons().size()); }

QAction* Toolbar::button(int number) const
{
    const QList<QAction*> all = buttons();
    return number >= 1 && number <= all.size() ? all[number - 1] : nullptr;
}

QAction* Toolbar::button(const QString& key) const
{
    // Buttons added without a key hold an empty one, and an empty search would find the first of
    // them.
    if (key.isEmpty()) return nullptr;
    for (QAction* b : buttons())
        if (Toolbar::key(b) == key) return b;
    return nullptr;
}

QList<QAction*> Toolbar::buttons() const
{
    QList<QAction*> result;
    for (const auto& b : m_buttons)
        if (b) result.append(b.data());
    return result;
}

QString Toolbar::key(const QAction* button) { return button ? button->property(kKey).toString() : QString(); }
int Toolbar::style(const QAction* button) { return button ? button->property(kStyle).toInt() : 0; }
int Toolbar::image(const QAction* button) { return button ? button->property(kImage).toInt() : 0; }

QString Toolbar::description(const QAction* button)
{
    return button ? button->property(kDescription).toString() : QString();
}

void Toolbar::setDescription(QAction* button, const QString& text)
{
    if (!button) return;
    button->setProperty(kDescription, text);
    button->setStatusTip(text);
}

void Toolbar::setToolTipText(QAction* button, const QString& tip)
{
    if (!button) return;
    button->setToolTip(tip);
    // An empty tip puts the key back as the text.
    if (!button->isSeparator()) button->setText(tip.isEmpty() ? key(button) : tip);
}

void Toolbar::setImageList(ImageList* images)
{
    // Otherwise the former list's changes would still reapply icons here.
    if (m_images) disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) connect(images, &ImageList::changed, this, &Toolbar::applyImages);
    applyImages();
}

void Toolbar::applyImages()
{
    // With no list, or once it is destroyed, buttons keep their present icons.
    if (!m_images) return;
    setIconSize(QSize(m_images->imageWidth(), m_images->imageHeight()));
    // Picture number 0 is outside the list and yields a null icon, which leaves the button without
    // a picture.
    for (QAction* b : buttons())
        if (!b->isSeparator()) b->setIcon(m_images->image(image(b)));
}

} // namespace vb

/*
 * Sets the font, colours, places and frames of the main window's components. makePanel and
 * makeLabel create a child of the given parent and name and place it through placeComponent, while
 * setTextColour changes a widget that already exists.
 */
#include "programmer/windows/main_window_style.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>

QFont windowFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void placeComponent(QWidget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
}

QFrame* makePanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    placeComponent(panel, name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  const QColor& colour) {
    auto* label = new QLabel(text, parent);
    setTextColour(label, colour, true);
    QRect rect = geometry;
    // Measured after the bold font is set, since bold text is wider. A designed width of 86 with a
    // hint of 92 gives 92; a smaller hint keeps 86.
    rect.setWidth(qMax(rect.width(), label->sizeHint().width()));
    placeComponent(label, name, rect);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour, bool bold) {
    QPalette palette = widget->palette();
    // Labels, edits and buttons draw their text with different palette roles, so all three are
    // set.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, colour);
    widget->setPalette(palette);
    if (bold) {
        QFont font = widget->font();
        font.setBold(true);
        widget->setFont(font);
    }
}

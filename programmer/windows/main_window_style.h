#pragma once
// Look of the main window's components: the window font, the navy texts and
// the lowered panels, and placing a component at its designed spot.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

inline const QColor kNavy{0, 0, 128};
inline const QColor kPurple{128, 0, 128};
inline const QColor kTeal{0, 128, 128};
inline const QColor kSelectedRowColour{80, 127, 255};  // selected row, check boxes
inline const QColor kGridColour{255, 204, 204};
inline const QColor kMemoColour{180, 105, 255};

// Stands in for "MS Sans Serif" at 11 pixels: a sans serif with Cyrillic.
QFont windowFont();

// Names the widget (member name = objectName) and puts it at its place.
void placeComponent(QWidget* widget, const char* name, const QRect& geometry);
// A panel with a lowered inner bevel.
QFrame* makePanel(QWidget* parent, const char* name, const QRect& geometry);
// A label; autosized like the design's labels, so its text is never cut.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry,
                  const QColor& colour = kNavy);
// Text colour of edits, buttons and radio buttons; bold for buttons.
void setTextColour(QWidget* widget, const QColor& colour, bool bold);

#pragma once
// The widget gallery: a fixed set of pages of widgets and element sheets
// that every factory style draws, at scales 1 and 1.5, into PNG files under
// the build folder (tests/gui/gallery/pictures/<style>-<scale>/<page>.png),
// so a person can look at each look.
//
// To show more of a look, add a page to galleryPages() in pages.cpp: a name
// (the file name) and a function that builds the page's widget. Every style
// the factory knows is drawn; a new style appears by being in the factory.

#include <QStyle>

#include <functional>
#include <vector>

class QWidget;

namespace Norvo::GuiTest {

struct GalleryPage {
    const char* name;
    std::function<QWidget*()> build;  // a new top-level widget, owned by the caller
};

std::vector<GalleryPage> galleryPages();

// Widgets that paint cells of style elements through their style, each in
// four states (normal, hovered, pressed or on, disabled): every primitive
// element, control element and complex control, custom ones included.
QWidget* primitiveSheet();
QWidget* controlSheet();
QWidget* complexSheet();

} // namespace Norvo::GuiTest

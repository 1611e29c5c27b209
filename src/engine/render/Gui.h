// The immediate-mode interface components draw with in OnGUI: windows, buttons, toggles, labels, scroll
// views and tooltips, laid out and handled anew every pass. Rectangles are pixels from the top left.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/Math.h"

namespace Engine::GUI {

// Outside a pass (no OnGUI running) every call does nothing and returns its input unchanged or false.
bool InPass();

// A window with a title strip at its top, which drags it; `contents` lays out its inside. Returns the
// window's rectangle after this pass's dragging: the caller stores it and passes it in again (a rectangle
// that differs from the last one returned moves the window there).
Rect Window(int id, const Rect& rect, const std::string& title, const std::function<void()>& contents);

// Inside a window or a scroll view, items follow one another downward; SameLine puts the next one beside
// the last.
void SameLine();
// A button of the given height (0: the font's), clicked in this pass; its tooltip shows while hovered.
bool Button(const std::string& text, float height = 0, const std::string& tooltip = {});
// A check box with its text; returns the value after this pass's click.
bool Toggle(bool value, const std::string& text, const std::string& tooltip = {});
// Text drawn as it stands (never read as a format), in the colour and pixel size given.
void Label(const std::string& text, Color colour = {}, int fontSize = 0);
// A label on its own at a rectangle of the screen, outside any window.
void Label(const Rect& rect, const std::string& text, Color colour = {}, int fontSize = 0);

// A vertical scroll view filling the rest of its window, over `rows` rows of one line of text at `fontSize`
// each: `drawRow(i)` is called only for the rows in sight, so a view of a million rows costs as much as one
// of a screenful. `barWidth` is the width of its scroll bar. Returns the scroll position after this pass
// (x, y in pixels).
Vector2 ScrollView(Vector2 position, size_t rows, int fontSize, float barWidth,
                   const std::function<void(size_t row)>& drawRow);

}  // namespace Engine::GUI

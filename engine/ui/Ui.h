#pragma once
// The engine's UI: elements laid out with layout rectangles on a canvas that scales to the screen,
// pictures and texts, buttons, sliders, scroll areas, masks, list layouts, content-size fitting,
// canvas groups, and the event system that turns fingers into presses, clicks and drags.
//
// Elements are ordinary scene objects under an object that carries a `Canvas`. An object is a UI
// element when it has a `RectTransform`; `CreateElement` makes one. All numbers of the layout are
// in the canvas's units (see `Canvas`); screen positions are pixels with the origin at the
// bottom-left corner and y up, as touches are.
//
//     engine::Object* canvas = engine::ui::CreateCanvas(engine, "Canvas");
//     engine::Object* box = engine::ui::CreateElement(engine, "toast", canvas);
//     engine::ui::EnsureRect(*box).Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {144, 44});
//     box->AddComponent<engine::ui::Image>()->SetPicture("bc_square_v");
//
// Drawing order is tree order, depth first: a parent before its children, later siblings over
// earlier ones; canvases by `sortingOrder`, then in tree order. The UI system (`UiSystem`) lays
// everything out once a frame in the layout step, and handles fingers before `Update`, so a click
// handler runs in the frame the finger lifts. docs/ui.md describes the rules in full.
//
// The UI's headers, by concern (this one includes them all):
//   UiBase.h         colours, rectangles, alignments
//   RectTransform.h  the layout rectangle of an element, the canvas, making elements
//   Pictures.h       decoded pictures; images, raw images, masks, canvas groups
//   Texts.h          fonts, text layout, the text graphic
//   Resources.h      pictures and fonts of the app by name
//   Events.h         callback lists, pointer events, the handler interfaces
//   Widgets.h        buttons, sliders, scroll areas, list layouts, content-size fitting
//   UiSystem.h       the UI system: layout step, drawing order, hit tests, fingers to events
//   UiDump.h         UI dumps and element look-ups for the headless player

#include "engine/ui/UiBase.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Pictures.h"
#include "engine/ui/Texts.h"
#include "engine/ui/Resources.h"
#include "engine/ui/Events.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiDump.h"

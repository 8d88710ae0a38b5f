/*
 * Builds the window with the row of shows and keeps track of which one is selected. Each list
 * answer replaces the whole window; a tap on an item moves the mark and sets `nowFirework`, and
 * the start button hands that show to `onStart`. While a show is on stage the window is only
 * hidden, so the row, the mark and the selection are still there when it comes back. The back
 * button belongs to the screen and is merely a guest here: it has to be moved out before a window
 * is destroyed, or it would go with it.
 */
#include "module/fireworks/FWScreenPanels.h"

#include "engine/Engine.h"
#include "module/content/ImageLoader.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/ScreenPieces.h"

namespace orvex {

using namespace engine;

namespace {

constexpr Vec2 HINT_POSITION{0, 205};
constexpr Vec2 HINT_SIZE{200, 20};
constexpr float PANEL_HEIGHT = 193;
// The row of shows hangs this far below the panel's top edge.
constexpr float LIST_TOP_GAP = 8.5f;
// Has to hold an item and the row's padding: 93 + 3 + 3 = 99, which just fits into 100.
constexpr float LIST_HEIGHT = 100;
constexpr ui::Padding ROW_PADDING{.left = 20, .right = 20, .top = 3, .bottom = 3};
constexpr float ROW_SPACING = 12;
constexpr Vec2 START_POSITION{0, 20};
constexpr Vec2 START_SIZE{180, 60};

// One show of the row: its cover on top, its name under it, and the selection mark over both.
constexpr Vec2 ITEM_SIZE{56, 93};
constexpr Vec2 COVER_SIZE{56, 56};
// The offset equals the cover's height, so the title starts where the cover ends; a change to
// COVER_SIZE has to be made here too.
constexpr Vec2 TITLE_POSITION{0, -56};
constexpr Vec2 TITLE_SIZE{56, 17};

constexpr ui::Color CLEAR{1, 1, 1, 0};

}  // namespace

// ---- The show list window -----------------------------------------------------------------------

void FWShowListPanel::SetFireworksList(const std::optional<std::vector<ModelDetailBean>>& list, Object& uiRoot, Object* back,
                                       const ui::FontPtr& font) {
    Engine& engine = GetEngine();
    Object* root = &uiRoot;
    if (Object* old = FireworksWindow.Get()) {
        // The back button lives on; the old window and its items go (out of sight at once, out of
        // the tree at the end of the frame).
        if (back) back->SetParent(root, false);
        old->SetActive(false);
        engine.Destroy(old);
    }
    FireworksWindow.Reset();
    content_eff.Reset();

    Object* window = MakeElement(engine, "FireworksWindow", root);
    window->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_frame");
    FillParent(*window);
    FireworksWindow = window->GetHandle();

    Object* hint = MakeElement(engine, "Hint", window);
    hint->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_hint");
    PlaceAt(hint, {0.5f, 0}, HINT_POSITION, HINT_SIZE);
    Object* hintImage = MakeElement(engine, "HintImage", hint);
    hintImage->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_icon");
    PlaceAt(hintImage, {0, 0.5f}, {12, 0}, {16, 16});
    Object* hintText = MakeElement(engine, "HintText", hint);
    AddText(*hintText, "选择想要燃放的烟花", {.font = font, .size = 10, .alignment = ui::Alignment::MiddleCenter});
    PlaceAt(hintText, {0, 0.5f}, {28, 0}, {170, 16});

    Object* panel = MakeElement(engine, "fireworks", window);
    panel->AddComponent<ui::Image>()->SetPicture("Fireworks/background_brown");
    // Stretched along the bottom edge: with the anchors at both sides, a width of 0 means exactly
    // as wide as the window, while the height is fixed.
    ObjLayout(*panel, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0, 0}, {0, PANEL_HEIGHT});

    // The shows scroll sideways behind a mask that is itself not drawn.
    Object* scrollView = MakeElement(engine, "fireworksList", panel);
    ObjLayout(*scrollView, {0, 1}, {1, 1}, {0.5f, 1}, {0, -LIST_TOP_GAP, 0}, {0, LIST_HEIGHT});
    auto* scroll = scrollView->AddComponent<ui::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    Object* viewport = MakeElement(engine, "viewport_eff", scrollView);
    FillParent(*viewport);
    viewport->AddComponent<ui::Image>()->color = ui::COLOR_BLACK;
    viewport->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Object* row = MakeElement(engine, "Content_eff", viewport);
    // Pinned to the left edge and as high as the viewport. Its width starts at 0 and is set by the
    // size fitter below, growing to the right.
    ObjLayout(*row, {0, 0}, {0, 1}, {0, 1}, {0, 0, 0}, {0, 0});
    auto* layout = row->AddComponent<ui::HorizontalLayoutGroup>();
    layout->padding = ROW_PADDING;
    layout->spacing = ROW_SPACING;
    layout->childAlignment = ui::Alignment::UpperLeft;
    // Makes the row as wide as its items, which gives the scroll view its range. Ten shows take 20
    // + 10 * 56 + 9 * 12 + 20 = 708.
    row->AddComponent<ui::ContentSizeFitter>()->horizontalFit = ui::FitMode::PreferredSize;
    scroll->viewport = ui::EnsureRect(*viewport).HandleAs<ui::RectTransform>();
    scroll->content = ui::EnsureRect(*row).HandleAs<ui::RectTransform>();
    // OnItemClick walks the children of this row to find the marks.
    content_eff = row->GetHandle();

    Object* start = MakeElement(engine, "startBtn", panel);
    start->AddComponent<ui::Image>()->SetPicture("Fireworks/fireworks_btn");
    PlaceAt(start, {0.5f, 0}, START_POSITION, START_SIZE);
    OnPanelClick(*this, *start, [](FWShowListPanel& panel) { panel.OnStartClick(); });

    // Done after the panel has been built, so that the back button becomes the last child and lies
    // over everything else. `false` keeps its local placement instead of its place on the screen.
    if (back) back->SetParent(window, false);

    // The window is already up at this point, so with no shows the user still has the back button
    // and sees an empty row under the toast.
    if (!list || list->empty()) {
        if (toast) toast(EMPTY_LIST_TOAST);
        return;
    }
    for (const ModelDetailBean& show : *list) AddItem(*row, show, font);
}

void FWShowListPanel::AddItem(Object& row, const ModelDetailBean& show, const ui::FontPtr& font) {
    Engine& engine = GetEngine();
    // The id only names the element; a show without one gets an empty name, and the selection does
    // not depend on it.
    Object* item = MakeElement(engine, show.modelId.value_or(""), &row);
    ui::EnsureRect(*item).SetSizeDelta(ITEM_SIZE);
    // A clear picture over the whole item catches its taps.
    item->AddComponent<ui::Image>()->color = CLEAR;
    // The listener keeps its own copy of the show, because the list belongs to the caller and may
    // be gone by the time of the tap.
    OnPanelClick(*this, *item, [show](FWShowListPanel& panel) { panel.OnItemClick(show); });

    Object* cover = MakeElement(engine, "itemImage", item);
    PlaceAt(cover, {0.5f, 1}, {0, 0}, COVER_SIZE);
    // The picture is added once it has arrived: an item without a cover shows no empty box.
    ImageLoader::LoadImageThen(engine, show.coverUrl, [cell = cover->GetHandle()](const ui::PicturePtr& picture) {
        // The picture may arrive after a newer list has replaced the window; the handle then gives
        // null and the picture is dropped.
        if (Object* shown = cell.Get()) {
            auto* image = shown->GetComponent<ui::RawImage>();
            if (!image) image = shown->AddComponent<ui::RawImage>();
            image->texture = picture;
        }
    });

    Object* title = MakeElement(engine, "title", item);
    // This text is also the key by which OnItemClick matches the item, so it has to stay the
    // unaltered name; a show without a name is matched as "".
    AddText(*title, show.name.value_or(""), {.font = font, .size = 12, .alignment = ui::Alignment::MiddleCenter});
    PlaceAt(title, {0.5f, 1}, TITLE_POSITION, TITLE_SIZE);

    // OnItemClick looks up the children by the names "option" and "title", so both have to stay
    // the same there and here. The mark is made last to lie over the cover and the title, and
    // starts hidden.
    Object* mark = MakeElement(engine, "option", item);
    mark->AddComponent<ui::Image>()->SetPicture("option_selected");
    PlaceAt(mark, {0.5f, 0.5f}, {0, 0}, ITEM_SIZE);
    mark->SetActive(false);
}

void FWShowListPanel::OnItemClick(const ModelDetailBean& show) {
    // Cleared first and set again only when a mark is switched on, so a tap on the marked show
    // ends with no selection. Tapping A, then B, then B again gives A, then B with A's mark off,
    // then none, and the start button answers with its toast.
    nowFirework.reset();
    Object* row = content_eff.Get();
    if (!row) return;
    const std::string name = show.name.value_or("");
    for (const auto& item : row->Children()) {
        Object* mark = item->Find("option");
        if (!mark) continue;
        const Object* title = item->Find("title");
        const auto* text = title ? title->GetComponent<ui::Text>() : nullptr;
        // Every item with another name loses its mark, which keeps the selection to one name.
        // Items that share the name change together, and the tapped show is the one kept.
        if (!text || text->text != name) {
            mark->SetActive(false);
        } else if (!mark->ActiveSelf()) {
            mark->SetActive(true);
            nowFirework = show;
        } else {
            mark->SetActive(false);
        }
    }
}

void FWShowListPanel::OnStartClick() {
    if (!nowFirework) {
        if (toast) toast(NO_SELECTION_TOAST);
        return;
    }
    // The selection is left in place, so after a reset the same show can be started again without
    // another tap on it.
    if (onStart) onStart(*nowFirework);
}

void FWShowListPanel::HideFireworks(Object* root, Object* back) {
    // Hidden instead of destroyed, so that ResetFireworks can bring back the same window without
    // asking for the list again.
    if (Object* window = FireworksWindow.Get()) window->SetActive(false);
    if (back) back->SetParent(root, false);
}

void FWShowListPanel::ResetFireworks(Object* back) {
    Object* window = FireworksWindow.Get();
    // Before the first list answer there is no window, and the back button stays where it is.
    if (!window) return;
    window->SetActive(true);
    if (back) back->SetParent(window, false);
}

}  // namespace orvex

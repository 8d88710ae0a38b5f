// List layouts, content-size fitting and the layout step.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/ui/UiInternal.h"

namespace engine::ui {

// The layout's own state on rectangles and on the components whose settings it watches.
struct detail::LayoutAccess {
    static bool IsDirty(const RectTransform& r) { return r.layoutDirty; }
    static bool IsChildDirty(const RectTransform& r) { return r.childDirty; }
    static void Clear(RectTransform& r) { r.layoutDirty = r.childDirty = false; }
    template <class T>
    static std::vector<uint64_t>& Seen(T& component) {
        return component.laidOutInputs;
    }
};

namespace {

bool IsLayoutDirty(const RectTransform& r) { return detail::LayoutAccess::IsDirty(r); }
bool IsChildDirty(const RectTransform& r) { return detail::LayoutAccess::IsChildDirty(r); }
void ClearLayoutFlags(RectTransform& r) { detail::LayoutAccess::Clear(r); }
template <class T>
std::vector<uint64_t>& LaidOutInputs(T& component) {
    return detail::LayoutAccess::Seen(component);
}

// Gives a child of a list its place: anchors at the list's top-left corner, its own size kept,
// its top-left corner `offset` right of and below the list's top-left corner.
void PlaceChild(RectTransform& child, Vec2 size, Vec2 offset) {
    child.SetAnchorMin(Vec2(0.0f, 1.0f));
    child.SetAnchorMax(Vec2(0.0f, 1.0f));
    child.SetSizeDelta(size);
    child.SetAnchoredPosition(Vec2(offset.x + size.x * child.pivot.x, -(offset.y + size.y * (1.0f - child.pivot.y))));
}

// Calls fn for each child a list lays out (see LayoutGroup::LayoutChildren), without collecting
// them: sizes are asked for many times a frame, nested lists inside lists.
template <class Fn>
void ForEachLayoutChild(const Object& list, Fn&& fn) {
    for (const auto& child : list.Children()) {
        if (child->IsPendingDestroy() || !child->ActiveSelf()) continue;
        if (auto* r = child->GetComponent<RectTransform>()) fn(*r);
    }
}

// Along = 0 for a row, 1 for a column.
Vec2 ListPreferredSize(const Object& list, const Padding& p, float spacing, int along) {
    const int across = 1 - along;
    Vec2 size(0.0f);
    size_t count = 0;
    ForEachLayoutChild(list, [&](const RectTransform& c) {
        const Vec2 s = c.Size();
        size[along] += s[along];
        size[across] = std::max(size[across], s[across]);
        ++count;
    });
    if (count > 0) size[along] += spacing * static_cast<float>(count - 1);
    size.x += p.left + p.right;
    size.y += p.top + p.bottom;
    return size;
}

void ArrangeList(RectTransform& self, const Padding& p, float spacing, Alignment alignment, int along) {
    const int across = 1 - along;
    const Vec2 own = self.Size();
    const Vec2 required = ListPreferredSize(self.Owner(), p, spacing, along);
    const Vec2 align = AlignmentFractions(alignment);
    // Offsets from the top-left corner, growing right and down.
    const Vec2 start{p.left, p.top};
    const Vec2 inner{own.x - p.left - p.right, own.y - p.top - p.bottom};
    float cursor = start[along] + (own[along] - required[along]) * align[along];
    ForEachLayoutChild(self.Owner(), [&](RectTransform& c) {
        const Vec2 size = c.Size();
        Vec2 offset;
        offset[along] = cursor;
        offset[across] = start[across] + (inner[across] - size[across]) * align[across];
        PlaceChild(c, size, offset);
        cursor += size[along] + spacing;
    });
}

float PreferredAlong(const Object& element, int axis, FitMode mode) {
    if (auto* group = detail::ActiveHandler<LayoutGroup>(element)) return group->PreferredSize()[axis];
    if (mode == FitMode::MinSize) return 0.0f;
    if (auto* text = detail::ActiveHandler<Text>(element)) return axis == 0 ? text->PreferredWidth() : text->PreferredHeight();
    if (auto* image = detail::ActiveHandler<Image>(element); image && image->picture)
        return static_cast<float>(axis == 0 ? image->picture->width : image->picture->height);
    if (auto* raw = detail::ActiveHandler<RawImage>(element); raw && raw->texture)
        return static_cast<float>(axis == 0 ? raw->texture->width : raw->texture->height);
    return 0.0f;
}

// Calls fn for each active and enabled T on the object, in component order, without a list (the
// callbacks only move rectangles).
template <class T, class Fn>
void ForEachComponentOf(Object& object, Fn&& fn) {
    const auto& components = object.Components();
    for (size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.IsPendingDestroy() || !c.IsA<T>()) continue;
        T& t = static_cast<T&>(c);
        if (t.IsActiveAndEnabled()) fn(t);
    }
}

// Active elements under (and including) the root, parents before children; their dirty flags are
// cleared, as the pass that collects them lays them all out.
void CollectForPass(Object& o, std::vector<Object*>& out) {
    if (o.IsPendingDestroy() || !o.ActiveSelf()) return;
    out.push_back(&o);
    if (auto* r = o.GetComponent<RectTransform>()) ClearLayoutFlags(*r);
    for (const auto& child : o.Children()) CollectForPass(*child, out);
}

// The settings of a UI component that the layout step reads, copied word by word into a kept
// list: compared with the copy taken when the layout last looked, they say whether the element
// must be laid out again. Cheaper than hashing them, and never mistaken.
class LayoutInputs {
public:
    explicit LayoutInputs(std::vector<uint64_t>& words) : words(words) { words.clear(); }
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Append(&value, sizeof(T));
    }
    void AddText(const std::string& text) {
        Add(text.size());
        Append(text.data(), text.size());
    }

private:
    void Append(const void* bytes, size_t size) {
        const size_t at = words.size();
        words.resize(at + (size + 7) / 8);
        std::memcpy(words.data() + at, bytes, size);
    }
    std::vector<uint64_t>& words;
};

// What a fitter measures: its modes and the content of its element that gives the size (the
// list, text or picture PreferredAlong uses).
void Inputs(const ContentSizeFitter& fitter, LayoutInputs& in) {
    in.Add(fitter.IsEnabled());
    in.Add(fitter.horizontalFit);
    in.Add(fitter.verticalFit);
    const Object& element = fitter.Owner();
    const LayoutGroup* group = detail::ActiveHandler<LayoutGroup>(element);
    in.Add(group);
    const Text* text = detail::ActiveHandler<Text>(element);
    in.Add(text);
    if (text) {
        in.AddText(text->text);
        in.Add(text->font.get());
        in.Add(text->fontSize);
        in.Add(text->fontStyle);
        in.Add(text->richText);
        in.Add(text->lineSpacing);
        in.Add(text->horizontalOverflow);
    }
    const Image* image = detail::ActiveHandler<Image>(element);
    in.Add(image);
    if (image) in.Add(image->picture.get());
    const RawImage* raw = detail::ActiveHandler<RawImage>(element);
    in.Add(raw);
    if (raw) in.Add(raw->texture.get());
}

void Inputs(const LayoutGroup& list, LayoutInputs& in) {
    in.Add(list.IsEnabled());
    in.Add(list.padding);
    in.Add(list.spacing);
    in.Add(list.childAlignment);
}

void Inputs(const Slider& slider, LayoutInputs& in) {
    in.Add(slider.IsEnabled());
    in.Add(slider.Value());
    in.Add(slider.minValue);
    in.Add(slider.maxValue);
    in.Add(slider.wholeNumbers);
    in.Add(slider.direction);
    in.Add(slider.fillRect.Get());
    in.Add(slider.handleRect.Get());
}

void Inputs(const ScrollRect& scroll, LayoutInputs& in) {
    in.Add(scroll.IsEnabled());
    in.Add(scroll.content.Get());
    in.Add(scroll.viewport.Get());
    in.Add(scroll.horizontal);
    in.Add(scroll.vertical);
}

// The element from which a change at `changed` is laid out: the change itself, or the list above
// it whose arrangement (and preferred size) depends on its children's sizes, and so on up while
// the lists nest; at least the nearest slider or scroll area above, which place and clamp what
// lies below them by its size.
Object* RelayoutRoot(Object& changed, const Object& top) {
    Object* root = &changed;
    bool inLists = true;
    for (Object* p = &changed; p != &top;) {
        p = p->Parent();
        if (!p) break;
        if (inLists && detail::ActiveHandler<LayoutGroup>(*p))
            root = p;
        else
            inLists = false;
        if (detail::ActiveHandler<ScrollRect>(*p) || detail::ActiveHandler<Slider>(*p)) root = p;
    }
    return root;
}

// Follows the dirty flags down from a canvas, collecting where the layout must start again.
void FindDirty(Object& o, const Object& top, std::vector<Object*>& roots) {
    if (o.IsPendingDestroy() || !o.ActiveSelf()) return;
    if (auto* r = o.GetComponent<RectTransform>()) {
        if (IsLayoutDirty(*r)) {
            roots.push_back(RelayoutRoot(o, top));
            return;  // everything below is laid out with it
        }
        if (!IsChildDirty(*r)) return;
        ClearLayoutFlags(*r);
    }
    for (const auto& child : o.Children()) FindDirty(*child, top, roots);
}

// Fitted sizes, lists, sliders and scroll areas, then local positions: for the elements of one
// pass (a subtree, parents before children; the canvas's own rectangle is never resized or moved).
void LayOut(const std::vector<Object*>& elements, const Object* canvasRoot) {
    for (int axis = 0; axis < 2; ++axis) {
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
            Object* e = *it;
            if (e == canvasRoot) continue;
            auto* fitter = detail::ActiveHandler<ContentSizeFitter>(*e);
            if (!fitter) continue;
            const FitMode mode = axis == 0 ? fitter->horizontalFit : fitter->verticalFit;
            if (mode == FitMode::Unconstrained) continue;
            EnsureRect(*e).SetSizeWithCurrentAnchors(static_cast<Axis>(axis), PreferredAlong(*e, axis, mode));
        }
    }
    for (Object* e : elements) ForEachComponentOf<LayoutGroup>(*e, [](LayoutGroup& group) { group.ArrangeChildren(); });
    for (Object* e : elements) {
        ForEachComponentOf<Slider>(*e, [](Slider& slider) { slider.UpdateVisuals(); });
        ForEachComponentOf<ScrollRect>(*e, [](ScrollRect& scroll) { scroll.Clamp(); });
    }
    for (Object* e : elements) {
        if (e == canvasRoot) continue;
        auto* r = e->GetComponent<RectTransform>();
        const Object* parent = e->Parent();
        if (!r || !parent) continue;
        const auto* parentRect = parent->GetComponent<RectTransform>();
        const Vec2 parentSize = parentRect ? parentRect->Size() : Vec2(0.0f);
        const Vec2 parentPivot = parentRect ? parentRect->pivot : Vec2(0.5f);
        const Vec2 aMin = parentSize * r->anchorMin;
        const Vec2 aMax = parentSize * r->anchorMax;
        const Vec2 pivotLocal = aMin + (aMax - aMin) * r->pivot + Vec2(r->anchoredPosition);
        const Vec2 fromParentPivot = pivotLocal - parentSize * parentPivot;
        e->SetLocalPosition({fromParentPivot.x, fromParentPivot.y, r->anchoredPosition.z});
    }
}

}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (const auto& child : Owner().Children()) {
        if (child->IsPendingDestroy() || !child->ActiveSelf()) continue;
        if (auto* r = child->GetComponent<RectTransform>()) out.push_back(r);
    }
    return out;
}

Vec2 HorizontalLayoutGroup::PreferredSize() const { return ListPreferredSize(Owner(), padding, spacing, 0); }

void HorizontalLayoutGroup::ArrangeChildren() { ArrangeList(EnsureRect(Owner()), padding, spacing, childAlignment, 0); }

Vec2 VerticalLayoutGroup::PreferredSize() const { return ListPreferredSize(Owner(), padding, spacing, 1); }

void VerticalLayoutGroup::ArrangeChildren() { ArrangeList(EnsureRect(Owner()), padding, spacing, childAlignment, 1); }

Vec2 PreferredSizeOf(const Object& element) {
    return {PreferredAlong(element, 0, FitMode::PreferredSize), PreferredAlong(element, 1, FitMode::PreferredSize)};
}

// The layout step, per canvas:
//  1. widths of fitted elements, children before parents (a list is as wide as its children);
//  2. heights likewise, after the widths (a wrapped text's height depends on its width);
//  3. list layouts place their children, parents before children (sizes are final by then);
//  4. sliders place their fill and handle, scroll areas clamp their content (its size is final);
//  5. each element's local position is written from its rectangle.
//
// Only what changed is laid out. Every layout rectangle has a dirty flag, set when something the
// layout reads for it changes (its five values through their setters; shown, hidden, moved among
// its siblings or to another parent, destroyed; its fitter's, list's, slider's or scroll area's
// settings, a fitted text or picture, the canvas's size, the UI font) and passed up the tree as
// "something below is dirty". The step follows those flags down from each canvas and lays out
// each dirty element's subtree from the element its change reaches (see RelayoutRoot); a canvas
// without a dirty flag costs a look at its rectangle. What a pass itself changes marks those
// rectangles again, so the step lays them out once more in the next frame, to see that they
// settled.
void UiSystem::LayoutNow() {
    // Working lists of this thread's layout, kept so that a steady frame allocates nothing.
    thread_local std::vector<Canvas*> canvases;
    thread_local std::vector<Object*> elements;
    thread_local std::vector<Object*> roots, kept;
    // Pictures of images shown this frame are on them before anything measures or draws them.
    TakeShownPictures();
    detail::ShownCanvases(engine, canvases);
    NoticeLayoutChanges(canvases);
    for (Canvas* canvas : canvases) {
        Object& top = canvas->Owner();
        RectTransform& topRect = EnsureRect(top);
        if (!IsLayoutDirty(topRect) && !IsChildDirty(topRect)) continue;
        roots.clear();
        FindDirty(top, top, roots);
        // A root inside another (or the same twice) is laid out with that one.
        kept.clear();
        for (Object* root : roots) {
            bool inside = std::find(kept.begin(), kept.end(), root) != kept.end();
            for (Object* other : roots)
                if (other != root && root->IsChildOf(other)) inside = true;
            if (!inside) kept.push_back(root);
        }
        for (Object* root : kept) {
            ++layoutPasses;
            elements.clear();
            CollectForPass(*root, elements);
            LayOut(elements, &top);
        }
    }
}

namespace {

template <class T>
void MarkIfChanged(Engine& engine, std::vector<uint64_t>& scratch) {
    thread_local std::vector<T*> found;
    engine.CollectObjectsOfType(found);
    for (T* component : found) {
        LayoutInputs in(scratch);
        Inputs(*component, in);
        std::vector<uint64_t>& seen = LaidOutInputs(*component);
        if (seen == scratch) continue;
        seen.swap(scratch);
        if (auto* r = component->Owner().template GetComponent<RectTransform>()) r->MarkLayoutDirty();
    }
}

}  // namespace

void UiSystem::NoticeLayoutChanges(const std::vector<Canvas*>& canvases) {
    // The UI font is opened when a screen first shows: a scene without one (the start scene)
    // neither reads the font configuration nor opens a font.
    const FontPtr uiFont = canvases.empty() ? nullptr : resources.DefaultFont();
    const bool fontChanged = uiFont && uiFont.get() != laidOutFont;
    if (uiFont) laidOutFont = uiFont.get();
    // Only the shown canvases keep their sizes (in place: no allocation once the list is sized).
    std::erase_if(canvasSizes, [&](const CanvasSize& s) { return !std::count(canvases.begin(), canvases.end(), s.canvas); });
    for (Canvas* canvas : canvases) {
        const Vec2 size = canvas->Size();
        const float scale = canvas->Scale();
        auto seen = std::find_if(canvasSizes.begin(), canvasSizes.end(), [canvas](const CanvasSize& s) { return s.canvas == canvas; });
        if (seen == canvasSizes.end()) {
            canvasSizes.push_back({canvas, size, scale});
        } else if (seen->size == size && seen->scale == scale && !fontChanged) {
            continue;
        } else {
            seen->size = size;
            seen->scale = scale;
        }
        EnsureRect(canvas->Owner()).MarkLayoutDirty();
    }
    MarkIfChanged<ContentSizeFitter>(engine, inputsScratch);
    MarkIfChanged<LayoutGroup>(engine, inputsScratch);
    MarkIfChanged<Slider>(engine, inputsScratch);
    MarkIfChanged<ScrollRect>(engine, inputsScratch);
}

}  // namespace engine::ui

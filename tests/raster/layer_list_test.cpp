// LayerList against a plain std::vector<Layer> doing the same operations: the same layers in
// the same order, lookups by id that agree with a depth-first search of the records, and copies
// that never see each other's changes. The lists are long enough to span several blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "raster/document.h"

namespace layer_list_test {

using namespace raster;

namespace {

using Ref = std::vector<Layer>;

// The name keeps the id given here, so a layer renumbered later still shows where it came from in
// describe.
Layer plain(std::uint32_t id) {
    return Layer::make(id, "L" + std::to_string(id), PixelContent{});
}

// `n` top-level layers; every fifth is a group of 40 (more than a block), whose tenth child is
// a group of three. The ids are scattered (not in tree order) so no block's range of ids is a
// neat slice of the whole.
template <typename List>
List tree(std::size_t n) {
    // The counter starts afresh in each call, so tree<LayerList>(n) and tree<Ref>(n) hold the same
    // ids. 100003 is prime, so ids stay distinct for the first 100002 layers and lie within 2 to
    // 100003. They begin 7920, 15839 and first fall back at the thirteenth, 2945.
    std::uint32_t k = 0;
    auto next = [&k] { return std::uint32_t((++k * 7919u) % 100003u) + 1; };
    List out;
    for (std::size_t i = 0; i < n; ++i) {
        // Groups stand at 4, 9, 14 and so on, so a tree of two layers has none.
        if (i % 5 != 4) {
            out.push_back(plain(next()));
            continue;
        }
        GroupContent g;
        for (int c = 0; c < 40; ++c) {
            // The edits in ops that reach for child 9 and its third child depend on this position.
            if (c != 9) {
                g.children.push_back(plain(next()));
                continue;
            }
            GroupContent inner;
            for (int d = 0; d < 3; ++d) inner.children.push_back(plain(next()));
            g.children.push_back(Layer::make(next(), "inner", std::move(inner)));
        }
        // A group takes its id after its children have taken theirs.
        out.push_back(Layer::make(next(), "G", std::move(g)));
    }
    return out;
}

// Writes id, name, a dash if hidden, and the children in brackets, so two equal strings mean equal
// order, nesting and these fields. It is a template because only the top level of a Ref is a
// vector; the children inside are LayerLists in both trees.
template <typename List>
std::string describe(const List& layers) {
    std::string out;
    for (const Layer& l : layers) {
        out += std::to_string(l.id) + l.name + (l.visible ? "" : "-");
        if (const auto* ch = l.children()) out += "[" + describe(*ch) + "]";
        out += ";";
    }
    return out;
}

// The reference search: every record read, depth first, a group before its children.
template <typename List>
bool brute_path(const List& layers, std::uint32_t id, LayerPath& path) {
    // The path must come in empty. An index is pushed on the way down and popped when its subtree
    // lacks the id, so a failed search leaves the path as it was. The third child of the group at
    // 4 gives {4, 2}.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        path.push_back(i);
        if (layers[i].id == id) return true;
        if (const auto* ch = layers[i].children(); ch && brute_path(*ch, id, path)) return true;
        path.pop_back();
    }
    return false;
}

// Appends to out and adds to count without resetting them, so the caller starts both empty.
template <typename List>
void brute_ids(const List& layers, std::vector<std::uint32_t>& out, std::size_t& count) {
    for (const Layer& l : layers) {
        out.push_back(l.id);
        ++count;
        if (const auto* ch = l.children()) brute_ids(*ch, out, count);
    }
}

// Every id of the reference is found where the reference search finds it (duplicates: the
// first), ids nobody holds are not found, and the counts agree.
void expect_lookups(const LayerList& list, const Ref& ref, const std::string& what) {
    std::vector<std::uint32_t> ids;
    std::size_t count = 0;
    brute_ids(ref, ids, count);
    EXPECT_EQ(layer_count(list), count) << what;
    // An edit can leave no layers, as when two are shrunk to a third; the maximum is then the 0
    // passed in.
    EXPECT_EQ(max_layer_id(list, 0), ids.empty() ? 0u : *std::max_element(ids.begin(), ids.end()))
        << what;
    for (std::uint32_t id : ids) {
        LayerPath want;
        // The search is run anew for each id instead of using its place in ids, so an id held
        // twice expects the first path both times.
        brute_path(ref, id, want);
        const auto got = find_layer_path(list, id);
        // Ends this function on a miss, which keeps the next lines from reading an empty result.
        // The calling test goes on.
        ASSERT_TRUE(got) << what << ", id " << id;
        EXPECT_EQ(*got, want) << what << ", id " << id;
        EXPECT_EQ(layer_at_path(list, *got)->id, id) << what;
    }
    // An edit may bring ids of its own, so a probe is skipped when the reference holds it. The ids
    // tree gives out leave all three free.
    for (std::uint32_t missing : {0u, 100005u, 4000000000u})
        if (std::find(ids.begin(), ids.end(), missing) == ids.end()) {
            EXPECT_FALSE(find_layer_path(list, missing)) << what << ", missing " << missing;
        }
}

// The two functions must make the same change, since the test compares the results layer by layer.
struct Op {
    const char* what;
    std::function<void(LayerList&)> on_list;
    std::function<void(Ref&)> on_ref;
};
// One body for both, where the vector's interface serves.
template <typename F>
Op same(const char* what, F f) {
    // The body is stored twice, once per list type, so f has to take auto& and use calls both
    // types offer.
    return {what, f, f};
}

const std::vector<Op>& ops() {
    // The table is built on the first call and shared after that. The edits keep no state, so they
    // can run again for each list size.
    static const std::vector<Op> table = {
        same("nothing", [](auto&) {}),
        same("a layer pushed on top", [](auto& l) { l.push_back(plain(200001)); }),
        same("a layer inserted at the bottom", [](auto& l) { l.insert(l.begin(), plain(200001)); }),
        same("a layer inserted in the middle",
             [](auto& l) { l.insert(l.begin() + std::ptrdiff_t(l.size() / 2), plain(200001)); }),
        same("a layer inserted at the end of the first block",
             [](auto& l) {
                 // With two layers this is the end of the list; with 33 it is just before the last
                 // one.
                 l.insert(l.begin() + std::ptrdiff_t(std::min<std::size_t>(l.size(), 32)),
                          plain(200001));
             }),
        same("the lowest layer erased", [](auto& l) { l.erase(l.begin()); }),
        same("the top layer popped", [](auto& l) { l.pop_back(); }),
        same("the middle half erased",
             [](auto& l) {
                 const auto n = std::ptrdiff_t(l.size());
                 // Of 100 layers this erases 25 to 75, 51 in all. Of two it erases both, which
                 // covers the empty list.
                 l.erase(l.begin() + n / 4, l.begin() + 3 * n / 4 + 1);
             }),
        same("the second layer moved to second from the top",
             [](auto& l) {
                 // The record is moved out before its slot is erased, and end() is taken
                 // afterwards. Of 100 layers, 99 remain and the insertion at 98 puts it second
                 // from the top; two layers simply trade places.
                 Layer moved = std::move(l[1]);
                 l.erase(l.begin() + 1);
                 l.insert(l.end() - 1, std::move(moved));
             }),
        same("the ends swapped", [](auto& l) { std::swap(l.front(), l.back()); }),
        same("the order reversed", [](auto& l) { std::reverse(l.begin(), l.end()); }),
        same("sorted by id",
             [](auto& l) {
                 // The ids are distinct here, so an unstable sort still gives both lists one
                 // order.
                 std::sort(l.begin(), l.end(),
                           [](const Layer& a, const Layer& b) { return a.id < b.id; });
             }),
        {"every layer with an odd id removed",
         [](LayerList& l) { l.erase_if([](const Layer& x) { return x.id % 2 == 1; }); },
         [](Ref& r) { std::erase_if(r, [](const Layer& x) { return x.id % 2 == 1; }); }},
        same("grown by 40 blank layers, then numbered",
             [](auto& l) {
                 // The old size is read before the resize, so the new layers alone are numbered,
                 // from 300000 + n.
                 const std::size_t n = l.size();
                 l.resize(n + 40);
                 for (std::size_t i = n; i < l.size(); ++i) l[i].id = std::uint32_t(300000 + i);
             }),
        same("shrunk to a third", [](auto& l) { l.resize(l.size() / 3); }),
        same("emptied, then one layer",
             [](auto& l) {
                 l.clear();
                 l.emplace_back(plain(7));
             }),
        {"its own upper half inserted at the bottom (records shared)",
         [](LayerList& l) {
             // Of 100 layers, 50 to 99 go in front, making 150. Their ids then occur twice, and
             // lookups must answer with the first.
             l.insert(l.begin(), l.begin() + std::ptrdiff_t(l.size() / 2), l.end());
         },
         [](Ref& r) {
             // A vector may not insert a range of its own elements, so the reference copies the
             // half first.
             const Ref upper(r.begin() + std::ptrdiff_t(r.size() / 2), r.end());
             r.insert(r.begin(), upper.begin(), upper.end());
         }},
        {"assigned from a vector",
         [](LayerList& l) {
             const Ref v{plain(11), plain(12), plain(13)};
             l.assign(v.begin(), v.end());
         },
         [](Ref& r) {
             r = Ref{plain(11), plain(12), plain(13)};
         }},
        same("a layer's id changed through the list", [](auto& l) { l[l.size() - 1].id = 250000; }),
        same("the top layer given the lowest layer's id",
             [](auto& l) { l.back().id = l.front().id; }),
        same("every id changed through the iterators",
             [](auto& l) {
                 // Writes through iterators change ids without any call on the list that names
                 // them, and the lookups that follow must still see it.
                 for (Layer& x : l) x.id += 400000;
             }),
        same("a child added to the first group, a grandchild renumbered",
             [](auto& l) {
                 for (Layer& x : l)
                     if (LayerList* ch = x.children()) {
                         // Changes two levels below the top: one new child, then the third layer
                         // of the inner group. Without a group the loop leaves the list as it is.
                         ch->push_back(plain(260000));
                         (*(*ch)[9].children())[2].id = 260001;
                         break;
                     }
             }),
        same("the first group's children cut to two",
             [](auto& l) {
                 for (Layer& x : l)
                     if (LayerList* ch = x.children()) {
                         // The inner group goes with the rest, so 41 ids must no longer be
                         // counted: 38 children and three grandchildren.
                         ch->resize(2);
                         break;
                     }
             }),
        same("a group hidden and renumbered, its children kept",
             [](auto& l) {
                 for (Layer& x : l)
                     if (x.is_group()) {
                         // Changes the group's own record while its children stay, so their paths
                         // must hold.
                         x.visible = false;
                         x.id = 270000;
                         break;
                     }
             }),
    };
    return table;
}

}  // namespace

TEST(LayerList, DoesWhatAVectorDoesAndACopyNeverSeesTheChange) {
    // Two layers have no group, 32 and 33 lie on either side of the place used by the first-block
    // insertion, and 100 spans several blocks with 20 groups.
    for (const std::size_t n : {std::size_t(2), std::size_t(32), std::size_t(33), std::size_t(100)})
        for (const Op& op : ops()) {
            const std::string what = std::string(op.what) + ", " + std::to_string(n) + " layers";
            LayerList list = tree<LayerList>(n);
            // The index is fresh before the copy is taken, so list and copy start with the same
            // one and the edit has something to make stale.
            list.refresh_index();
            Ref ref = tree<Ref>(n);
            const std::string before = describe(list);
            ASSERT_EQ(before, describe(ref)) << what;
            const LayerList copy = list;

            op.on_list(list);
            op.on_ref(ref);
            EXPECT_EQ(describe(list), describe(ref)) << what;
            EXPECT_EQ(list.size(), ref.size()) << what;
            EXPECT_EQ(describe(copy), before) << what;
            // Lookups have to be right straight after the edit, before refresh_index, and again
            // after it.
            expect_lookups(list, ref, what + ", as written");
            list.refresh_index();
            expect_lookups(list, ref, what + ", refreshed");
            // The reference is built again because ref has been edited, while the copy should
            // still match the untouched tree.
            expect_lookups(copy, tree<Ref>(n), what + ", the copy");

            // The other way round: the copy changed, the changed list untouched.
            LayerList other = list;
            // Writes to each top-level layer and then grows the list, so sharing that was not
            // undone would show in list.
            for (Layer& l : other) l.name += "x";
            other.push_back(plain(1));
            EXPECT_EQ(describe(list), describe(ref)) << what;
            expect_lookups(list, ref, what + ", after its copy changed");
        }
}

TEST(LayerList, CopiesShareBlocksAndRecordsUntilWritten) {
    const LayerList original = tree<LayerList>(100);
    struct Row {
        const char* what;
        std::function<void(LayerList&)> edit;
        // Record at + i of the copy is expected to be record in_original + i of the original, for
        // i below shared.
        std::size_t at, in_original, shared;  // the run of very records from `at`
    };
    // An insertion at the bottom pairs copy 1 with original 0 for 100 records; erasing the lowest
    // pairs copy 0 with original 1 for 99. A new layer at 50 ends the run after 50, and renaming
    // number 40 ends it after 40. The reading row goes through as_const to use the const access.
    const Row rows[] = {
        {"nothing", [](LayerList&) {}, 0, 0, 100},
        {"one pushed on top", [](LayerList& l) { l.push_back(plain(1)); }, 0, 0, 100},
        {"one inserted at the bottom", [](LayerList& l) { l.insert(l.begin(), plain(1)); }, 1, 0,
         100},
        {"one inserted in the middle", [](LayerList& l) { l.insert(l.begin() + 50, plain(1)); }, 0,
         0, 50},
        {"the 41st renamed", [](LayerList& l) { l[40].name = "x"; }, 0, 0, 40},
        {"the 41st read", [](LayerList& l) { (void)std::as_const(l)[40].name; }, 0, 0, 100},
        {"the lowest erased", [](LayerList& l) { l.erase(l.begin()); }, 0, 1, 99},
    };
    for (const Row& row : rows) {
        LayerList copy = original;
        row.edit(copy);
        // The run must match exactly, so sharing past a changed record fails as much as sharing
        // too little.
        EXPECT_EQ(copy.shared_run(row.at, original, row.in_original), row.shared) << row.what;
        // Confirms record by record what shared_run reported as one length.
        for (std::size_t i = 0; i < row.shared; ++i)
            ASSERT_TRUE(copy.shares_record(row.at + i, original, row.in_original + i))
                << row.what << ", record " << i;
    }
}

}  // namespace layer_list_test

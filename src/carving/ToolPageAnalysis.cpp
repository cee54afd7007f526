// The solution check: how the carved block compares with the level's plans, the hints that show
// what to do next, the counters of operations and undos, the help pictures of the first levels.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <cctype>

#include <fmt/format.h>

#include "carving/CellComponents.h"
#include "carving/ToolPageMediator.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "framework/util/MethodExtendValue.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

constexpr int kRedHints = 5;
// Drawn through whatever is in front of the cell.
constexpr int kZTestAlways = 8;

bool IsPieceName(std::string_view name) { return name.find('_') != std::string_view::npos; }

// "12_03" gives "12". A name without "_" comes back whole, since npos as a length takes
// everything.
std::string_view CubeOf(std::string_view name) { return name.substr(0, name.find('_')); }

// Whether the name is a piece of the cube: the cube number, then "_". A mere substring would
// take the pieces of cell 12 for pieces of cell 2.
bool IsPieceOf(std::string_view name, std::string_view cube) {
    return name.size() > cube.size() && name[cube.size()] == '_' && name.substr(0, cube.size()) == cube;
}

// The live names with the ones a plan has used struck out, in grid order.
class Remain {
public:
    // Keeps a reference to live, which must outlive this object. If a name occurs twice, the index
    // holds its first position, so the second stays among the leftovers.
    explicit Remain(const std::vector<std::string>& live) : live_(live), taken_(live.size(), false) {
        for (std::size_t i = 0; i < live.size(); ++i) index_.try_emplace(live[i], i);
    }
    // False for a name that is not live or was struck out before; neither changes anything.
    bool Take(std::string_view name) {
        const auto it = index_.find(name);
        if (it == index_.end() || taken_[it->second]) return false;
        taken_[it->second] = true;
        return true;
    }
    std::vector<std::string> Left() const {
        std::vector<std::string> left;
        for (std::size_t i = 0; i < live_.size(); ++i)
            if (!taken_[i]) left.push_back(live_[i]);
        return left;
    }

private:
    // The transparent hash, with std::equal_to<>, lets a string_view be looked up without building
    // a string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const std::vector<std::string>& live_;
    std::vector<bool> taken_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

// Looks at direct children, whether active or not, and returns the first of that name; null if the
// holder or the name is missing.
Transform* HolderChild(const engine::Ref<GameObject>& holder, std::string_view name) {
    if (!holder) return nullptr;
    Transform& t = holder->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (t.GetChild(i)->gameObject().name() == name) return t.GetChild(i);
    return nullptr;
}

}  // namespace

// Finds a live piece that can still be cut into the target: each part of its name must occur in
// the target's. For target "5_01_23" the live "5_01" qualifies and "5_01_45" does not. The order
// of the parts is not compared, so "5_23" qualifies too, and the first match in live order is
// returned.
std::optional<std::string> ToolPageMediator::IsProcessCube(const std::string& target, const std::vector<std::string>& live) {
    const std::vector<std::string_view> wanted = PlaneSplitter::NameParts(target);
    for (const std::string& name : live) {
        if (!IsPieceName(name)) continue;
        const std::vector<std::string_view> parts = PlaneSplitter::NameParts(name);
        const bool within = std::all_of(parts.begin(), parts.end(), [&wanted](std::string_view part) {
            return std::find(wanted.begin(), wanted.end(), part) != wanted.end();
        });
        if (within) return name;
    }
    return std::nullopt;
}

// Compares the live names with each plan in turn. An entry that is live scores a point, and so
// does a piece one cut away from a live cube; other unmet entries go to error. The best score
// picks the result, and an exact match ends the search at once, so out.plans can be shorter than
// plans.
ToolPageMediator::Analysis ToolPageMediator::AnalysePlans(const std::vector<std::string>& live,
                                                          const std::vector<HolderName>& full,
                                                          const std::vector<ToolProxy::ConfigPlan>& plans) {
    Analysis out;
    // The set holds views into live, which therefore must not change during the analysis.
    const std::unordered_set<std::string_view> liveSet(live.begin(), live.end());
    // The inactive pieces of each cube: what is left of a cube whose pieces were removed.
    std::unordered_map<std::string_view, std::vector<std::string>> hiddenPieces;
    for (const auto& [name, active] : full)
        if (!active && IsPieceName(name)) hiddenPieces[CubeOf(name)].push_back(name);

    // Starting at 0 with a strict comparison below, a plan without a point is not picked by score,
    // and of two equal plans the earlier one stays.
    int best = 0;
    for (std::size_t k = 0; k < plans.size(); ++k) {
        const std::vector<std::string>& names = plans[k].ObjIndex;
        PlanCheck check;
        Remain remain(live);
        std::unordered_set<std::string_view> base;
        std::vector<std::string> lackPieces;
        for (const std::string& e : names) {
            if (liveSet.count(e)) {
                remain.Take(e);
                ++check.count;
                ++check.score;
            } else if (base.count(e)) {
                // A piece of this cube was seen already: the cube is accounted for.
            } else if (!IsPieceName(e)) {
                // The plan wants the whole cube and it is not live. With an odd number of its
                // pieces hidden, those pieces are reported; with an even number, zero included,
                // the cube itself is. Three hidden pieces of "5" give three entries, two give just
                // "5".
                std::vector<std::string> removed;
                if (auto it = hiddenPieces.find(e); it != hiddenPieces.end())
                    for (const std::string& piece : it->second)
                        if (IsPieceOf(piece, e)) removed.push_back(piece);
                if (removed.size() % 2 == 1) check.error.insert(check.error.end(), removed.begin(), removed.end());
                else check.error.push_back(e);
            } else {
                // base is keyed by cube: after "5_01" a later whole "5" is skipped, while a later
                // "5_23" is still examined by itself.
                const std::string_view cube = CubeOf(e);
                base.insert(cube);
                const std::size_t partCount = PlaneSplitter::NameParts(e).size();
                const std::optional<std::string> t = partCount >= 3 ? IsProcessCube(e, live) : std::nullopt;
                // Strikes out the live cell this piece would be cut from, so that it is not listed
                // as surplus. If that cell is not live, the call changes nothing.
                remain.Take(t ? std::string_view(*t) : cube);
                if (liveSet.count(cube) || t) {
                    // Two parts, as in "5_01", mean a single cut of a whole cube: this counts as
                    // progress and goes to lack. Deeper pieces count as errors and are also noted
                    // in cutList, so that ProcessAnalysis can tell them from cells that are really
                    // gone.
                    if (partCount == 2) {
                        lackPieces.push_back(e);
                        ++check.score;
                    } else {
                        check.error.push_back(e);
                        out.cutList.push_back(e);
                    }
                } else {
                    check.error.push_back(e);
                }
            }
        }
        // Surplus live cells come first, then the pieces still to be cut. ShowHint handles both
        // kinds from this one list.
        check.lack = remain.Left();
        check.lack.insert(check.lack.end(), lackPieces.begin(), lackPieces.end());
        // Both sizes must agree. With 4 plan names all live but 5 live cells, count is 4 and the
        // plan is not met. This is worked out before check is moved away below.
        const bool exact = check.count == static_cast<int>(names.size()) && check.count == static_cast<int>(live.size());
        out.plans.push_back(std::move(check));
        if (exact) {
            out.result = static_cast<int>(k);
            out.exact = true;
            break;
        }
        if (out.plans.back().score > best) {
            best = out.plans.back().score;
            out.result = static_cast<int>(k);
        }
    }
    return out;
}

// Takes a snapshot of the block, compares it with the plans and returns the chosen plan's index.
// Without doTipHelp it just sets the flags finishWin and dismissCube; with it, an exact match
// sends a notification and anything else starts a hint.
int ToolPageMediator::ProcessAnalysis(bool doTipHelp) {
    ToolProxy& p = *proxy_;
    p.finishWin = false;
    auto* global = GlobalMgr::Instance();
    std::vector<std::string> live;
    for (const auto& cell : global->gridList()) {
        if (!cell) continue;
        if (auto draw = cell->GetComponent<DrawOnModel>()) draw->selectMode = false;
        live.push_back(cell->name());
    }
    FastLineChange();
    // The holder also keeps inactive cells, and their flags are how AnalysePlans learns which
    // pieces were removed.
    std::vector<HolderName> full;
    if (auto holder = p.combineMesh())
        for (int i = 0; i < holder->transform().childCount(); ++i) {
            const GameObject& child = holder->transform().GetChild(i)->gameObject();
            full.emplace_back(child.name(), child.activeSelf());
        }
    static const std::vector<ToolProxy::ConfigPlan> kNoPlans;
    analysis_ = AnalysePlans(live, full, p.configJson ? p.configJson->WinDetail : kNoPlans);
    p.finishWin = analysis_.exact;
    if (!doTipHelp) {
        if (!analysis_.exact) {
            // Pieces that merely need another cut are taken out of the errors first, so
            // dismissCube is set when something else is wrong. The stored analysis_ is changed by
            // this, not a copy.
            p.dismissCube = false;
            if (analysis_.result < static_cast<int>(analysis_.plans.size())) {
                std::vector<std::string>& error = analysis_.plans[analysis_.result].error;
                for (const std::string& cut : analysis_.cutList) std::erase(error, cut);
                p.dismissCube = !error.empty();
            }
        }
        return analysis_.result;
    }
    if (analysis_.exact) {
        if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kTipCombineNotification);
        return analysis_.result;
    }
    ShowHint(live);
    return analysis_.result;
}

// Moves one name to the front and leaves the others in their order. A cell replaces the current
// pick if it is greater on any one axis: after (1,0,0), the cell (0,1,0) wins by its y. Names
// without a child are passed over, and if nothing exceeds the origin the first name stays.
void ToolPageMediator::SortByXYZ(std::vector<std::string>& names) const {
    if (names.empty()) return;
    auto holder = proxy_->combineMesh();
    std::size_t pick = 0;
    engine::Vector3 reference(0, 0, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Transform* cell = HolderChild(holder, names[i]);
        if (!cell) continue;
        const engine::Vector3 at = MethodExtend::FixedVector3(cell->localPosition());
        if (at.z > reference.z || at.y > reference.y || at.x > reference.x) {
            pick = i;
            reference = at;
        }
    }
    std::rotate(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(pick), names.begin() + static_cast<std::ptrdiff_t>(pick) + 1);
}

// Returns the named cell, cutting it out of its cube if it does not exist yet. For "5_01_23" it
// cuts "5" by 0 and 1 to get "5_01", then cuts that by 2 and 3. Returns an empty reference when a
// step is impossible.
Ref<GameObject> ToolPageMediator::MakeHintPiece(const std::string& name) {
    auto holder = proxy_->combineMesh();
    if (Transform* there = HolderChild(holder, name)) return Ref<GameObject>(&there->gameObject());
    const std::vector<std::string_view> parts = PlaneSplitter::NameParts(name);
    auto* global = GlobalMgr::Instance();
    // The hint's cuts are no cut of the player's: they keep the pending stroke and end no cut.
    const CutStroke stroke = DrawOnModel::Shared();
    const int unsplit = global->unSplitNum;
    global->unSplitNum = -1;
    rebuilding_ = true;
    std::string current(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const std::string next = current + "_" + std::string(part);
        // A stage left by an earlier cut is reused, not cut again.
        if (!HolderChild(holder, next)) {
            Transform* cell = HolderChild(holder, current);
            auto draw = cell ? cell->gameObject().GetComponent<DrawOnModel>() : Ref<DrawOnModel>();
            // Each part must begin with two digits, the two arguments of the cut. A failure leaves
            // the loop instead of the method, so the state saved above is still put back.
            if (!draw || part.size() < 2 || !std::isdigit(static_cast<unsigned char>(part[0])) ||
                !std::isdigit(static_cast<unsigned char>(part[1])))
                break;
            DrawOnModel::Shared().lineName.clear();
            draw->CutByIndex(part[0] - '0', part[1] - '0');
        }
        current = next;
    }
    rebuilding_ = false;
    global->unSplitNum = unsplit;
    DrawOnModel::Shared() = stroke;
    // Looked up by name again, because the loop may have stopped early or a cut may not have
    // produced this piece.
    Transform* made = HolderChild(holder, name);
    if (!made) {
        engine::LogWarning(fmt::format("[ToolPageMediator.ProcessAnalysis] the hint cannot show \"{}\"", name));
        return {};
    }
    made->gameObject().SetActive(true);
    return Ref<GameObject>(&made->gameObject());
}

// Rebuilds the block from the names that were live when the hint began, undoing its cuts, and
// forgets the pieces those cuts recorded.
void ToolPageMediator::RestoreAfterHint(const std::vector<std::string>& restore) {
    MakeDataCube(restore, true);
    proxy_->spliteTempObj.clear();
}

// Makes a cell flash in the given colour and then calls end. The material is shared, so cells that
// blink together are driven by the same colours. Without a material or tween manager end runs at
// once, before this method returns.
void ToolPageMediator::BlinkCell(const Ref<GameObject>& cell, const engine::Color& colour, std::function<void()> end) {
    const std::shared_ptr<engine::Material>& mat = proxy_->selectMat;
    if (auto renderer = cell->GetComponent<engine::MeshRenderer>()) {
        if (mat) renderer->SetSharedMaterial(mat);
        renderer->SetEnabled(true);
    }
    cell->SetActive(true);
    auto* tweens = engine::TweenManager::Current();
    if (!mat || !tweens) {
        if (end) end();
        return;
    }
    mat->SetInt("_ZTest", kZTestAlways);
    mat->SetColor(engine::ShaderProperty::kEmissionColor, colour);
    mat->SetColor(engine::ShaderProperty::kColor, engine::Color(1, 1, 1, 1));
    const engine::Color black(0, 0, 0, 1);
    engine::Sequence blink = tweens->CreateSequence(engine::TweenOwner(*lifetime_));
    blink.Append(MethodExtend::DOEmissionColor(mat, black, 0.001f));
    for (int i = 0; i < 2; ++i) {
        // The joined alpha change runs alongside the glow, so one round takes 0.5 + 0.3 + 0.5 =
        // 1.3 seconds and the two rounds 2.6.
        blink.Append(MethodExtend::DOEmissionColor(mat, colour, 0.5f)).Join(MethodExtend::DOColorAlpha(mat, 1, 0.3f));
        blink.AppendInterval(0.3f);
        blink.Append(MethodExtend::DOEmissionColor(mat, black, 0.5f)).Join(MethodExtend::DOColorAlpha(mat, 0, 0.3f));
    }
    // A hint cut short (the back button completes it) still gives the block back.
    auto once = std::make_shared<std::function<void()>>(std::move(end));
    // Reached from both the callback and the completion, yet runs end once: the function is moved
    // out and cleared before the call, so a nested or later call finds nothing.
    auto finish = [once] {
        if (!*once) return;
        const std::function<void()> run = std::move(*once);
        *once = nullptr;
        run();
    };
    blink.AppendCallback(finish);
    // The last round fades alpha to 0; this brings the shared material back to visible.
    blink.Append(MethodExtend::DOColorAlpha(mat, 1, 0.001f));
    blink.OnComplete(finish);
    blink.SetId(std::string(kHelpSequenceTween));
}

// Shows errors in red first; the green hint for lack comes up when the plan has no errors left.
// restore lists the cells to bring back afterwards.
void ToolPageMediator::ShowHint(const std::vector<std::string>& restore) {
    ToolProxy& p = *proxy_;
    if (analysis_.result >= static_cast<int>(analysis_.plans.size())) return;
    const PlanCheck& plan = analysis_.plans[analysis_.result];
    auto holder = p.combineMesh();
    // Held weakly, so a pending blink does not keep the proxy alive.
    const std::weak_ptr<ToolProxy> proxy = proxy_;
    // The cell's normal look once its blinking is over: drawn by the block's mesh, not by itself.
    auto settle = [proxy](const Ref<GameObject>& cell) {
        auto owner = proxy.lock();
        if (!cell || !owner) return;
        if (auto renderer = cell->GetComponent<engine::MeshRenderer>()) {
            renderer->SetSharedMaterial(owner->normalMat);
            renderer->SetEnabled(false);
        }
    };
    if (!plan.error.empty()) {
        // A copy, since sorting and shortening must not alter the stored analysis.
        std::vector<std::string> names = plan.error;
        SortByXYZ(names);
        if (names.size() > static_cast<std::size_t>(kRedHints)) names.resize(kRedHints);
        std::vector<Ref<GameObject>> cells;
        for (const std::string& name : names)
            if (auto cell = MakeHintPiece(name)) cells.push_back(cell);
        if (cells.empty()) {
            RestoreAfterHint(restore);
            return;
        }
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool last = i + 1 == cells.size();
            const Ref<GameObject> cell = cells[i];
            // One rebuild is enough for the whole group, so the last cell does it. It comes before
            // settle and SetActive, so that this cell's final look is not overwritten by the
            // rebuild.
            BlinkCell(cell, p.redCol, [this, cell, last, restore, settle] {
                if (last) RestoreAfterHint(restore);
                settle(cell);
                if (cell) cell->SetActive(false);
            });
        }
        return;
    }
    if (plan.lack.empty()) return;
    std::vector<std::string> names = plan.lack;
    SortByXYZ(names);
    const std::string wanted = names.front();
    std::vector<Ref<GameObject>> cells;
    if (!HolderChild(holder, wanted)) {
        // Emptied first, so that the loop below sees the splits of this hint and no older ones.
        p.spliteTempObj.clear();
        MakeHintPiece(wanted);
        // Picks what has to go for the wanted piece to remain. For "5_01_23" the stage "5_01" is
        // skipped because its name is contained in the wanted one, while an active sibling such as
        // "5_01_32" blinks.
        for (const auto& split : p.spliteTempObj)
            for (const auto& piece : split.second)
                if (piece && piece->activeSelf() && piece->name() != wanted && wanted.find(piece->name()) == std::string::npos)
                    cells.push_back(piece);
    } else {
        const std::string cube(CubeOf(wanted));
        // If the whole cube is live and a piece of it is wanted, the cube's other pieces blink.
        // Otherwise the wanted name is itself a surplus live cell, and it blinks.
        const bool cubeLive = std::find(restore.begin(), restore.end(), cube) != restore.end();
        if (cubeLive && IsPieceName(wanted)) {
            for (int i = 0; i < holder->transform().childCount(); ++i) {
                GameObject& child = holder->transform().GetChild(i)->gameObject();
                if (child.name() != wanted && IsPieceOf(child.name(), cube)) cells.emplace_back(&child);
            }
        } else {
            cells.emplace_back(&HolderChild(holder, wanted)->gameObject());
        }
    }
    if (cells.empty()) {
        RestoreAfterHint(restore);
        return;
    }
    for (const Ref<GameObject>& cell : cells)
        BlinkCell(cell, p.greenCol, [this, cell, restore, settle] {
            RestoreAfterHint(restore);
            settle(cell);
        });
}

}  // namespace game

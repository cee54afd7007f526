#pragma once
// A test component for the outline: placed on an object by hand in a scene, never made by code.
// It logs its mesh's vertices, can take its own outline, and can outline its children the way the
// carving page outlines a block (each child made cuttable first).
#include <memory>
#include <string_view>
#include <vector>

#include "carving/Outliner.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Properties.h"
#include "engine/render/Material.h"
#include "engine/ui/EventHandlers.h"

namespace game {

class WireFrame : public engine::Component,
                  public engine::ui::IPointerClickHandler,
                  public engine::ui::IPointerEnterHandler {
public:
    static constexpr std::string_view kTypeName = "WireFrame";
    static constexpr float kLineWidth = 3.f;

    std::shared_ptr<engine::Material> lineMaterial;
    std::vector<engine::Vector3> points;
    std::vector<LineInfo> lineInfos;

    // Its own mesh's outline into `points` (read in pairs), the lines kept in `lineInfos`.
    void initLine();
    // Every child made cuttable, their outlines united as the carving page unites a block's, and
    // drawn by a line object named after this object.
    void test();

    void OnPointerClick(engine::ui::PointerEventData&) override {}
    void OnPointerEnter(engine::ui::PointerEventData&) override {}

    static void Describe(engine::Properties<WireFrame>&) {}

protected:
    void Start() override;
};

}  // namespace game

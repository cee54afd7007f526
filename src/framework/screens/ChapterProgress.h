#pragma once
// The official chapters' progress as the carving page hands a finish to it. The menu's long-lived
// proxy sits above the carving core and provides this (engine::Provide) while it is registered;
// without it (the designer's view, tests) a finish saves nothing.
namespace game {

class IChapterProgress {
public:
    virtual ~IChapterProgress() = default;
    // Records the stars of a result; true when they rose to 1 or more.
    virtual bool SaveTitleRate(int level, int rate) = 0;
    // Advances the reached chapter and entry after a pass.
    virtual void NextTitleIdx() = 0;
    // Reports the progress to the game server when `update` is set, then writes the save file.
    virtual void SaveAllData(bool update) = 0;
    // Whether a result since the proxy's registration raised stars or opened a level or chapter:
    // the finish then reports to the server and the result page opens from the reply.
    virtual bool ProgressChanged() const = 0;
    // Leaving a level right after a finish that completed a chapter: the flag is taken down and
    // the chapter cursor steps back, so that the player returns to the completed chapter's map.
    // True when it was set.
    virtual bool TakeFinishBack() = 0;
};

}  // namespace game

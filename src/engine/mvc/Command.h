#pragma once
// Commands are made fresh for every notification they are registered for, executed once and
// dropped; any state they need lives in proxies.
#include <functional>
#include <memory>
#include <vector>

#include "engine/mvc/Notification.h"

namespace engine::mvc {

class Command : public Notifier {
public:
    virtual void Execute(const Notification& notification) = 0;
};

using CommandFactory = std::function<std::shared_ptr<Command>()>;

template <class T>
CommandFactory MakeCommandFactory() {
    return [] { return std::shared_ptr<Command>(std::make_shared<T>()); };
}

class SimpleCommand : public Command {
public:
    void Execute(const Notification&) override {}
};

// Runs its sub-commands in the order they were added, each a fresh instance given the same
// notification. Subclasses add them in InitializeMacroCommand (run on the first Execute, since a
// constructor cannot call a subclass's override).
class MacroCommand : public Command {
public:
    MacroCommand() = default;
    explicit MacroCommand(std::vector<CommandFactory> subCommands) : subCommands_(std::move(subCommands)) {}

    void Execute(const Notification& notification) final;

protected:
    virtual void InitializeMacroCommand() {}
    void AddSubCommand(CommandFactory factory) { subCommands_.push_back(std::move(factory)); }
    template <class T>
    void AddSubCommand() {
        AddSubCommand(MakeCommandFactory<T>());
    }

private:
    std::vector<CommandFactory> subCommands_;
    bool initialized_ = false;
};

}  // namespace engine::mvc

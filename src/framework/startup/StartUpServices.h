#pragma once
// Hands the framework what its start-up and managers use of the layers above it (see
// framework/GameServices.h): the settings and the session record of the game data, the text
// lookup of the shared panels, and the publisher SDK's initialisation. The app calls it once
// per app context, before the first scene loads; tests that run the real start-up do the same.
namespace game {

void InstallStartUpServices();

}  // namespace game

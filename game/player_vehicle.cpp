#include "game/player_vehicle.h"

// Starting the sound engine and the looping sounds belongs here.
PlayerVehicle::PlayerVehicle() = default;

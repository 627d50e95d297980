// Two laps through the finish gate, the record, the lap and record signs, and starting over.
#pragma once

struct FrameClock;
struct Scene;

constexpr const char* kRecordPath = "../Harrowquill2/record.txt";

// After the vehicle's update in a race step: counts a pass through the gate once the scooter has gone
// round the course since the start or the last pass, ends the race on the second and keeps the record. False
// when the record file could not be opened: the rest of this frame's update is skipped.
bool checkFinish(FrameClock& clock, Scene& scene);
// Race steps: the lap sign in front of the camera while it is shown, the record sign out of view.
void placeSigns(FrameClock& clock, Scene& scene);
// Every step once finished: the camera circles the scooter, the record sign shows a new record.
void showFinishedRace(FrameClock& clock, Scene& scene);
// Puts the scooter, the camera and the clock back to the start.
void startNewRace(FrameClock& clock, Scene& scene);

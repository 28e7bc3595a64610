// A fresh run on a fresh headless machine, driven frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/app/flow_state.h"
#include "game/gfx/bike_model.h"
#include "support/test_machine.h"
#include "game/records/record_book.h"
#include "game/ride/ride_frame.h"
#include "game/ride/ride_state.h"
#include "game/ride/ride_trace.h"
#include "game/app/game_state.h"

class RideFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineForTest();
        ride() = {};
        bike() = {};
        flow() = {};
        recordBook() = {};
        flow().drawPage = 1; // as start-up leaves it
        resetRideTrace();
    }

    // The set-up of a run without the zoom: the model placed, page 1 to draw.
    void start(int16_t mode) {
        setUpRide(mode);
        placeBikeModel();
    }

    // Runs up to limit frames, stopping after a crash or once until() holds
    // after a frame; keys[i] is typed before frame i (counting from 0).
    // Returns the ride state after every frame.
    template <class Until>
    std::vector<RideState> runFrames(int limit, Until until, const std::map<int, KeyText>& keys = {}) {
        std::vector<RideState> after;
        for (int i = 0; i < limit; ++i) {
            if (auto k = keys.find(i); k != keys.end()) PressKeyForTest(k->second);
            crashed = rideFrame();
            after.push_back(ride());
            if (crashed || until(ride())) break;
        }
        return after;
    }

    // Frames until the first landing (the settling starts) or a crash.
    std::vector<RideState> runToLanding(const std::map<int, KeyText>& keys = {}) {
        return runFrames(2000, [](const RideState& r) { return r.recovery == 20; }, keys);
    }

    bool crashed = false;
};

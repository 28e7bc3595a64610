/*
 * Turns machine events and emulated times into log text; nothing here filters or writes, so
 * whether an event belongs in the log is a separate question for IsLogged.
 */
#include "program/event_log.h"

#include "run_format/key_names.h"

std::string FormatMs3(int64_t ns) {
    const int64_t us = ns / 1000;
    // The division above drops anything below a microsecond, and the zeros keep three decimals:
    // 1005999 ns gives 1005 us, fraction "5", so "1.005".
    const std::string fraction = std::to_string(us % 1000);
    return std::to_string(us / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
}

std::string EventText(const MachineEvent& event) {
    switch (event.kind) {
    case MachineEvent::Kind::modeSet: return "mode";
    case MachineEvent::Kind::keyEntered: return "key " + KeyScriptName(event.key);
    case MachineEvent::Kind::tone: return "tone " + std::to_string(event.hz) + " " + std::to_string(event.ticks);
    case MachineEvent::Kind::error: return "error " + event.text;
    case MachineEvent::Kind::roundStarted:
    // Empty for the kinds IsLogged turns down; EventLogLine would make of it a bare time and a
    // space.
    case MachineEvent::Kind::roundEnded: return "";
    }
    return "";
}

bool IsLogged(const MachineEvent& event) {
    return event.kind != MachineEvent::Kind::roundStarted && event.kind != MachineEvent::Kind::roundEnded;
}

std::string EventLogLine(int64_t ns, std::string_view what) { return FormatMs3(ns) + " " + std::string(what); }

#pragma once
// "USB": probes the ports COM1..COM7 in turn for an answering station. Each
// port that opens gets 175 after a settling second, has 100 ms to answer with
// any byte, and then gets 5. The search stops at the first port that answers;
// later ports are not opened. Runs on any thread.

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

inline constexpr const char* kSearchingCaption = "Идет Поиск...";
inline constexpr const char* kFoundCaption = "Подключились";
inline constexpr const char* kNotFoundCaption = "Не Подключились";

inline constexpr int kSearchPortCount = 7;
inline constexpr unsigned char kSearchProbe = 175;
inline constexpr unsigned char kSearchClose = 5;
inline constexpr int kSearchSettleMs = 1000;
inline constexpr int kSearchAnswerWaitMs = 100;

struct PortSearchStep {
    int port = 0;
    QString device;
    bool opened = false;
    bool answered = false;
};

// The port number (1..7) of the first port that answered, or 0. deviceForPort
// gives the device of a port number (devicePathForPort when empty); steps,
// when given, receive what happened on each port tried.
int searchStationPort(const std::function<QString(int)>& deviceForPort = {},
                      const std::atomic<bool>* cancel = nullptr, std::vector<PortSearchStep>* steps = nullptr);

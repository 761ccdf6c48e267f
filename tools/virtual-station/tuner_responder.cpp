#include "tuner_responder.h"

#include "common/ini_document.h"

namespace vstation {
namespace {
// Placeholder until the tuning side is filled in: accepts no byte.
class TunerResponder : public Responder {
public:
    bool accepts(std::uint8_t) const override { return false; }
    bool busy() const override { return false; }
    Reply onByte(std::uint8_t) override { return {}; }
    void reset() override {}
    void loadState(const IniDocument&) override {}
    void saveState(IniDocument&) const override {}
};
}  // namespace

std::unique_ptr<Responder> makeTunerResponder() { return std::make_unique<TunerResponder>(); }
}  // namespace vstation

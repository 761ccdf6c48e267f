/*
 * Looks a band name up in a fixed table, case and spelling exact, and returns a pointer to a
 * shared constant profile that the caller must not delete, or null.
 */
#include "cli/profile_choice.h"

namespace {

struct ProfileName {
    const char* name;
    const StationProfile* profile;
};
constexpr ProfileName kProfileNames[] = {
    {"30-60", &kProfile30to60}, {"144-174", &kProfile144to174}, {"400-486", &kProfile400to486}};

}  // namespace

const StationProfile* profileNamed(const QString& name) {
    for (const ProfileName& p : kProfileNames)
        if (name == QLatin1String(p.name)) return p.profile;
    return nullptr;
}

/*
 * Holds the process's one launch menu builder, which is empty until setBuilder() installs one.
 */
#include "LaunchMenu.h"

namespace LaunchMenu {

namespace {
Builder& installedBuilder()
{
    static Builder builder;
    return builder;
}
}  // namespace

void setBuilder(Builder builder)
{
    installedBuilder() = std::move(builder);
}

const Builder& builder()
{
    return installedBuilder();
}

}  // namespace LaunchMenu

#pragma once

#include <memory>

// Placeholder for the accounts layer's account type; the real class replaces this file.
class MinecraftAccount {
public:
    virtual ~MinecraftAccount() = default;
};

using MinecraftAccountPtr = std::shared_ptr<MinecraftAccount>;

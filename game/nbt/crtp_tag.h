#pragma once

#include <memory>
#include <utility>

#include "nbt/nbt_visitor.h"
#include "nbt/tag.h"

namespace nbt {
namespace detail {

// The operations every tag class has, implemented once over the concrete class Sub,
// which provides a static `type`, copy and move construction and operator==.
template <class Sub>
class crtp_tag : public tag {
public:
    tag_type get_type() const noexcept final { return Sub::type; }

    std::unique_ptr<tag> clone() const& final { return std::make_unique<Sub>(sub()); }
    std::unique_ptr<tag> move_clone() && final { return std::make_unique<Sub>(std::move(sub())); }

    tag& assign(tag&& rhs) final { return sub() = std::move(dynamic_cast<Sub&>(rhs)); }

    void accept(nbt_visitor& visitor) final { visitor.visit(sub()); }
    void accept(const_nbt_visitor& visitor) const final { visitor.visit(sub()); }

private:
    Sub& sub() { return static_cast<Sub&>(*this); }
    const Sub& sub() const { return static_cast<const Sub&>(*this); }

    bool equals(const tag& rhs) const final { return sub() == static_cast<const Sub&>(rhs); }
};

}  // namespace detail
}  // namespace nbt

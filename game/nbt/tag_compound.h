#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nbt/crtp_tag.h"
#include "nbt/value.h"
#include "nbt/value_initializer.h"

namespace nbt {

// Named tags, unique by name and walked in byte-wise name order. Entries read from a stream
// are written back in the order they were read, so an unchanged document comes out byte for
// byte as it went in; entries added otherwise follow them in name order.
class tag_compound final : public detail::crtp_tag<tag_compound> {
public:
    using map_type = std::map<std::string, value>;
    using iterator = map_type::iterator;
    using const_iterator = map_type::const_iterator;
    static constexpr tag_type type = tag_type::Compound;

    tag_compound() = default;
    tag_compound(const tag_compound&) = default;
    tag_compound(tag_compound&& other) noexcept;
    tag_compound& operator=(const tag_compound&) = default;
    tag_compound& operator=(tag_compound&& other) noexcept;

    // std::out_of_range "map::at" when the name is absent.
    value& at(const std::string& name);
    const value& at(const std::string& name) const;
    // Adds an entry that holds no tag when the name is absent.
    value& operator[](const std::string& name) { return m_tags[name]; }

    // Adds the entry or replaces the value of an existing one; true when it was added.
    std::pair<iterator, bool> put(const std::string& name, value_initializer&& val);
    // Adds the entry only when the name is absent; an existing entry stays as it was.
    std::pair<iterator, bool> insert(const std::string& name, value_initializer&& val);

    template <class T, class... Args>
    std::pair<iterator, bool> emplace(const std::string& name, Args&&... args)
    {
        return put(name, value(std::make_unique<T>(std::forward<Args>(args)...)));
    }

    bool erase(const std::string& name);
    bool has_key(const std::string& name) const { return m_tags.count(name) > 0; }
    // An entry of that name holding a tag of that type.
    bool has_key(const std::string& name, tag_type type) const;

    std::size_t size() const { return m_tags.size(); }
    void clear();

    iterator begin() { return m_tags.begin(); }
    iterator end() { return m_tags.end(); }
    const_iterator begin() const { return m_tags.begin(); }
    const_iterator end() const { return m_tags.end(); }

    void read_payload(io::stream_reader& reader) override;
    void write_payload(io::stream_writer& writer) const override;

    friend bool operator==(const tag_compound& lhs, const tag_compound& rhs) { return lhs.m_tags == rhs.m_tags; }

private:
    map_type m_tags;
    // Position on the wire of each entry that came from a stream.
    std::map<std::string, std::size_t> m_readOrder;
};

}  // namespace nbt

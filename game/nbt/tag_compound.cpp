/*
 * Keeps the entries in one map and the reading position of those that came from a stream in a
 * second. read_payload fills both and write_payload sorts by the second, while put and insert
 * touch only the first, so a replaced value keeps its old place in the output. Whatever removes
 * entries has to update both maps: a position left behind would put a later entry of the same name
 * back among the read ones.
 */
#include "nbt/tag_compound.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"

namespace nbt {

tag_compound::tag_compound(tag_compound&& other) noexcept : m_tags(std::move(other.m_tags)), m_readOrder(std::move(other.m_readOrder))
{
    // A moved-from map is valid but its content is unspecified; clearing both leaves the source a
    // usable empty compound.
    other.m_tags.clear();
    other.m_readOrder.clear();
}

tag_compound& tag_compound::operator=(tag_compound&& other) noexcept
{
    if (this != &other) {
        m_tags = std::move(other.m_tags);
        m_readOrder = std::move(other.m_readOrder);
        other.m_tags.clear();
        other.m_readOrder.clear();
    }
    return *this;
}

bool tag_compound::erase(const std::string& name)
{
    m_readOrder.erase(name);
    return m_tags.erase(name) > 0;
}

void tag_compound::clear()
{
    m_tags.clear();
    m_readOrder.clear();
}

value& tag_compound::at(const std::string& name)
{
    auto it = m_tags.find(name);
    if (it == m_tags.end())
        throw std::out_of_range("map::at");
    return it->second;
}

const value& tag_compound::at(const std::string& name) const
{
    auto it = m_tags.find(name);
    if (it == m_tags.end())
        throw std::out_of_range("map::at");
    return it->second;
}

std::pair<tag_compound::iterator, bool> tag_compound::put(const std::string& name, value_initializer&& val)
{
    return m_tags.insert_or_assign(name, std::move(static_cast<value&>(val)));
}

std::pair<tag_compound::iterator, bool> tag_compound::insert(const std::string& name, value_initializer&& val)
{
    // When the name exists the map stays unchanged, but the argument may already have been moved
    // from.
    return m_tags.emplace(name, std::move(static_cast<value&>(val)));
}

bool tag_compound::has_key(const std::string& name, tag_type type) const
{
    auto it = m_tags.find(name);
    // An empty entry is ruled out first: its type is Null, so asking for Null would otherwise find
    // it.
    return it != m_tags.end() && it->second && it->second.get_type() == type;
}

void tag_compound::read_payload(io::stream_reader& reader)
{
    clear();
    std::size_t position = 0;
    for (;;) {
        const tag_type entryType = reader.read_type(true);
        if (entryType == tag_type::End)
            return;
        std::string name;
        try {
            name = reader.read_string();
        } catch (const io::input_error&) {
            throw io::input_error(std::string("Error reading key of tag_") + type_name(entryType));
        }
        reader.enter_nested();
        reader.count_tag();
        auto entry = tag::create(entryType);
        entry->read_payload(reader);
        reader.leave_nested();
        // A repeated name keeps its first value.
        if (m_tags.emplace(name, value(std::move(entry))).second)
            m_readOrder.emplace(std::move(name), position++);
    }
}

void tag_compound::write_payload(io::stream_writer& writer) const
{
    std::vector<const map_type::value_type*> order;
    order.reserve(m_tags.size());
    for (const auto& entry : m_tags)
        order.push_back(&entry);
    if (!m_readOrder.empty()) {
        // Entries without a position get the largest key. With b and a read in that order and aa
        // and c put later, the map walks a, aa, b, c with the keys 1, SIZE_MAX, 0, SIZE_MAX, and
        // the output is b, a, aa, c.
        auto positionOf = [this](const map_type::value_type* entry) {
            auto it = m_readOrder.find(entry->first);
            return it == m_readOrder.end() ? SIZE_MAX : it->second;
        };
        // Stable: the entries added later keep their name order behind the read ones.
        std::stable_sort(order.begin(), order.end(), [&](auto* a, auto* b) { return positionOf(a) < positionOf(b); });
    }
    for (const auto* item : order) {
        const auto& [name, entry] = *item;
        if (!entry) {
            // The stream is marked as failed too, because the entries before this one are already
            // written.
            writer.get_ostr().setstate(std::ios::failbit);
            throw std::logic_error("The compound entry '" + name + "' holds no tag");
        }
        writer.write_tag(name, entry.get());
    }
    writer.write_type(tag_type::End);
}

}  // namespace nbt

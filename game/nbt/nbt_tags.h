#pragma once

// The whole tag tree, for users of the codec.
#include "nbt/nbt_visitor.h"
#include "nbt/tag.h"
#include "nbt/tag_array.h"
#include "nbt/tag_compound.h"
#include "nbt/tag_list.h"
#include "nbt/tag_primitive.h"
#include "nbt/tag_string.h"
#include "nbt/value.h"
#include "nbt/value_initializer.h"

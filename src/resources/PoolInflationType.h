// How an object pool grows when its last copy is asked for.
#pragma once

namespace SG {

enum class PoolInflationType : int {
    INCREMENT = 0,  // by one copy
    DOUBLE = 1,     // by as many copies as exist, in the pool and handed out
};

}  // namespace SG

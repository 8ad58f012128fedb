#pragma once
// Marks a function compiled for AVX2 and FMA, whatever the rest is compiled
// for; call it only where HasVectorCode() says the processor has both.
// Lambdas inside such a function are compiled without them.
#if defined(__x86_64__)
#define SURFACE3D_VECTOR_CODE [[gnu::target("avx2,fma")]]
#else
#define SURFACE3D_VECTOR_CODE
#endif

inline bool HasVectorCode()
{
#if defined(__x86_64__)
    __builtin_cpu_init(); // in case this runs before the runtime has looked
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

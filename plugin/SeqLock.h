// A single-writer snapshot cell: the writer never waits, readers retry while a write is under way.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Quorvanta {

template <typename T>
class SeqLock
{
	static_assert (std::is_trivially_copyable<T>::value, "SeqLock copies its value bytewise");

public:
	explicit SeqLock (const T& initial = T {}) { store (initial); }

	// Writer thread only (one writer). Wait-free.
	void store (const T& value)
	{
		std::array<std::uint64_t, kWords> words {};
		std::memcpy (words.data (), &value, sizeof (T));
		const auto s = sequence.load (std::memory_order_relaxed);
		sequence.store (s + 1, std::memory_order_relaxed);
		// Release on every word: a reader that sees a new word also sees the odd sequence.
		for (std::size_t i = 0; i < kWords; ++i)
			data[i].store (words[i], std::memory_order_release);
		sequence.store (s + 2, std::memory_order_release);
	}

	// Any thread. Returns a value written by one store, never a mixture of two.
	T load () const
	{
		std::array<std::uint64_t, kWords> words {};
		for (;;)
		{
			const auto before = sequence.load (std::memory_order_acquire);
			if (before & 1u)
				continue;
			// Acquire on every word keeps the second sequence read after them.
			for (std::size_t i = 0; i < kWords; ++i)
				words[i] = data[i].load (std::memory_order_acquire);
			if (sequence.load (std::memory_order_relaxed) == before)
				break;
		}
		T value;
		std::memcpy (static_cast<void*> (&value), words.data (), sizeof (T));
		return value;
	}

private:
	static constexpr std::size_t kWords = (sizeof (T) + 7) / 8;
	std::atomic<std::uint32_t> sequence {0};
	std::array<std::atomic<std::uint64_t>, kWords> data {};
};

} // namespace Quorvanta

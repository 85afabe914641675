// Base of every object that shows translated texts (windows, screens, panels, widgets). Each
// one joins a process-wide register when built and leaves it when destroyed, so that after a
// language change retranslateAll can set every text again. Graphics thread only; no locks.
#pragma once

#include <cstdint>

class ElementoTraducible {
public:
    /// Appends this element to the end of the register.
    ElementoTraducible();
    /// A copy is a new element of its own in the register.
    ElementoTraducible(const ElementoTraducible&);
    ElementoTraducible& operator=(const ElementoTraducible&) { return *this; }
    /// Removes this element from the register.
    virtual ~ElementoTraducible();

    /// Sets the element's texts again from the dictionaries; the base does nothing.
    virtual void traducir() {}

private:
    // Registration number, unique for the process's life: the register knows an element by it,
    // never by its address alone, which a later element may reuse.
    std::uint64_t numero_;
};

/// Calls traducir on every registered element in order of construction. An element destroyed
/// during the walk is skipped; one created during it is not visited.
void retranslateAll();

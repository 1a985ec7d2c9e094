// The create and free rules of the program-wide objects: a create makes its object only
// while the variable is empty; a free empties the variable before the object goes, so that
// nothing reaches an object that is being torn down.
#pragma once

template <typename T>
void CreateProgramObject(T*& variable) {
    if (variable == nullptr) variable = new T();
}

template <typename T>
void FreeProgramObject(T*& variable) {
    T* object = variable;
    if (object == nullptr) return;
    variable = nullptr;
    delete object;
}

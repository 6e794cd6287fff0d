// Compiled only to make the precompiled header its kind of target shares (LumaraModule.cmake).

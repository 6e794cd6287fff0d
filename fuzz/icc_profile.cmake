lumara_fuzz(icc_profile DEPS colour)

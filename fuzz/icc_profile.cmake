lumara_fuzz(icc_profile DEPS picture_io_colour)

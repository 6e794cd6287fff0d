lumara_fuzz(home_preview DEPS shell_home picture_io)

lumara_fuzz(flat_picture DEPS picture_io)

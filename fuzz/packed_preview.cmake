lumara_fuzz(packed_preview DEPS document)

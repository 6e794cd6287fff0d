lumara_fuzz(extra_records DEPS records)

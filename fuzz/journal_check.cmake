lumara_fuzz(journal_check DEPS document)

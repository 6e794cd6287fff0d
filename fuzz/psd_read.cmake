lumara_fuzz(psd_read DEPS psd)

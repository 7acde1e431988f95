namespace { [[maybe_unused]] int zelvoFakeMasterPlaceholder = 0; }

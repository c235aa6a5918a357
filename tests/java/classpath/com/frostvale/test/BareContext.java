package com.frostvale.test;

import android.content.Context;

/** A context without getContentResolver() and removeSplash(). */
public final class BareContext extends Context {}

package android.content;

/** Test stand-in for Android's context: the type that Gateway.initialize takes. */
public abstract class Context {}
